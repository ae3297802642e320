#pragma once
// The sentences the user reads about the device, each written whole here, for the device core and for
// both front ends (the window's message boxes, vordanectl's stderr). What the device did is decided
// elsewhere; this file only says it. Labels are texts such as "#03" or "#03 NAME".

#include <string>
#include <string_view>

namespace vordane::messages {

// Why the port at `path` could not be opened; `detail` is the system's own words.
std::string PortNotPermitted(std::string_view path);
std::string PortBusy(std::string_view path);
std::string PortAbsent(std::string_view path);
std::string PortNotOpened(std::string_view path, std::string_view detail);

// A write the port did not take (refused, too long, not sent) and one the device did not acknowledge.
inline constexpr const char* kWriteNotSent = "error SetUSBTool Tx";
inline constexpr const char* kWriteNotAcknowledged = "error SetUSBTool Rx";
std::string DeviceGone(std::string_view portPath);

inline constexpr const char* kNoAnswer = "装置が応答しません。";
inline constexpr const char* kMayHaveRestarted = "装置が再起動した可能性があります。";
std::string SlotNotSelected(std::string_view slot, std::string_view selected);
std::string SelectionChanged(std::string_view selected);
inline constexpr const char* kSelectionNotRestored = "装置の選択機種を元に戻せませんでした。";

// What a pass over the models did to one slot when it stopped there.
enum class SlotMove { ReadFromDevice, Read, ReadBack, Write };
std::string SlotNotMoved(SlotMove move, std::string_view label);

inline constexpr const char* kModelsNotRewritten = "装置の機種は書き換えていません。";
std::string ModelsWritten(std::string_view slots);
std::string ModelsMaybeWritten(std::string_view slots);
std::string ModelsNotWritten(std::string_view slots);

inline constexpr const char* kStopped = "中止しました。";
inline constexpr const char* kWriteStopped = "書き込みを中止しました。";
inline constexpr const char* kModelsUnchanged = "読み込みを中止しました。機種は読み込む前のままです。";

inline constexpr const char* kOptionsNotRead = "装置の設定を読み込めませんでした。";
inline constexpr const char* kNoAnswerToOptionsRead = "装置が応答しません。装置の設定を読み込めませんでした。";
inline constexpr const char* kOptionsNotWritten = "装置の設定を書き込めませんでした。";
inline constexpr const char* kOptionsAlsoWritten = "装置の設定も書き込みました。";
inline constexpr const char* kOptionsNotReadBack = "装置の設定を読み返せませんでした。";

}  // namespace vordane::messages
