/*
 * Builds the Japanese messages about the device's ports and model slots. Each function picks a
 * fixed sentence and hands it to Fill with the caller's text, which goes in unchanged, without
 * quoting or shortening.
 */
#include "text/device_messages.h"

namespace vordane::messages {
namespace {

// The sentence with its "%1" and "%2" replaced.
std::string Fill(std::string_view sentence, std::string_view first, std::string_view second = {}) {
  std::string text;
  for (std::size_t at = 0; at < sentence.size(); ++at) {
    // A '%' before anything but 1 or 2, or at the very end, is copied as an ordinary character.
    if (sentence[at] == '%' && at + 1 < sentence.size() && (sentence[at + 1] == '1' || sentence[at + 1] == '2')) {
      // The increment steps onto the digit, and the loop then moves past it. Inserted text is not
      // scanned again, so a path that holds "%2" appears literally.
      text += sentence[++at] == '1' ? first : second;
    } else {
      text += sentence[at];
    }
  }
  return text;
}

}  // namespace

std::string PortNotPermitted(std::string_view path) {
  return Fill(
      "装置のポート %1 を開く権限がありません。udev 規則 60-vordane-device.rules を /etc/udev/rules.d/ に置いて装置を"
      "接続し直すか、ユーザーを dialout グループに加えて再ログインしてください。",
      path);
}

std::string PortBusy(std::string_view path) {
  return Fill("装置のポート %1 は他のプログラムが使用中です。そのプログラムを終了してから、やり直してください。", path);
}

std::string PortAbsent(std::string_view path) { return Fill("ポート %1 が見つかりません。", path); }

std::string PortNotOpened(std::string_view path, std::string_view detail) {
  return Fill("ポート %1 を開けませんでした。%2", path, detail);
}

std::string DeviceGone(std::string_view portPath) {
  return Fill("装置との接続が切れました (%1)。装置を接続し直してください。", portPath);
}

std::string SlotNotSelected(std::string_view slot, std::string_view selected) {
  // With slot "3" and selected "5" the sentence names 3 as the model asked for and 5 as the one in
  // force.
  return Fill("装置が機種 %1 を選択しませんでした（選択機種は %2）。", slot, selected);
}

std::string SelectionChanged(std::string_view selected) {
  return Fill("装置の選択機種が %1 に変わっていました。", selected);
}

std::string SlotNotMoved(SlotMove move, std::string_view label) {
  switch (move) {
    case SlotMove::ReadFromDevice:
      return Fill("機種 %1 を装置から読み込めませんでした。", label);
    case SlotMove::Read:
      return Fill("機種 %1 を読み込めませんでした。", label);
    case SlotMove::ReadBack:
      return Fill("機種 %1 を読み返せませんでした。", label);
    // Leaves the switch for the final return, which also answers for a value outside the
    // enumerators.
    case SlotMove::Write:
      break;
  }
  return Fill("機種 %1 を書き込めませんでした。", label);
}

// The caller passes the list of slots already joined into one text.
std::string ModelsWritten(std::string_view slots) { return Fill("書き込んだ機種: %1。", slots); }
std::string ModelsMaybeWritten(std::string_view slots) { return Fill("書き込まれたか分からない機種: %1。", slots); }
std::string ModelsNotWritten(std::string_view slots) { return Fill("書き込んでいない機種: %1。", slots); }

}  // namespace vordane::messages
