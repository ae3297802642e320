// The spec file type in the registry, on two keys of the test's own standing in for the machine's and
// the user's Software\Classes: written where it differs, a changed value repaired, nothing rewritten
// that holds what it should, and the user's copies gone once the machine's serve.
#include <windows.h>

#include <QSettings>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "app/file_type_registration_windows.h"

namespace vordane {
namespace {

// A key of this process's own: ctest runs the cases side by side in one registry.
const QString kTestKey = QStringLiteral("set_vordane2022 tests %1").arg(::GetCurrentProcessId());
const QString kTestRoot = QStringLiteral("Software\\") + kTestKey;
const QString kProgram = QStringLiteral("C:/Program Files/set_vordane2022/set_vordane2022.exe");
const QString kOtherProgram = QStringLiteral("D:/ツール/set_vordane2022/set_vordane2022.exe");

// When a key of the user's stand-in was last written, as the registry keeps it.
std::optional<ULONGLONG> LastWritten(const QString& key) {
  const QString path =
      kTestRoot + QStringLiteral("\\User\\") + QString(key).replace(QLatin1Char('/'), QLatin1Char('\\'));
  HKEY handle = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(path.utf16()), 0, KEY_READ, &handle) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  FILETIME written{};
  const LSTATUS status = ::RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, &written);
  ::RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return (ULONGLONG{written.dwHighDateTime} << 32) | written.dwLowDateTime;
}

class FileTypeRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
        .remove(kTestKey);
  }

  ClassesChange Register(const QString& program = kProgram) {
    return RegisterClasses(machine_, user_, SpecFileTypeEntries(program));
  }
  static QString DefaultOf(const QSettings& classes, const QString& key) {
    return classes.value(key + QStringLiteral("/.")).toString();
  }
  void ExpectHeld(const QSettings& classes, const QString& program) {
    for (const ClassesEntry& entry : SpecFileTypeEntries(program)) {
      EXPECT_EQ(DefaultOf(classes, entry.key), entry.value) << entry.key.toStdString();
    }
  }
  std::map<QString, std::optional<ULONGLONG>> WriteTimes() const {
    std::map<QString, std::optional<ULONGLONG>> times;
    for (const ClassesEntry& entry : SpecFileTypeEntries(kProgram)) times[entry.key] = LastWritten(entry.key);
    return times;
  }

  QSettings machine_{QStringLiteral("HKEY_CURRENT_USER\\") + kTestRoot + QStringLiteral("\\Machine"),
                     QSettings::NativeFormat};
  QSettings user_{QStringLiteral("HKEY_CURRENT_USER\\") + kTestRoot + QStringLiteral("\\User"),
                  QSettings::NativeFormat};
};

TEST_F(FileTypeRegistrationTest, TheEntriesNameTheTypeItsIconAndTheOpenCommand) {
  const std::vector<ClassesEntry> entries = SpecFileTypeEntries(kProgram);
  ASSERT_EQ(entries.size(), 4U);
  const QString program = QStringLiteral("C:\\Program Files\\set_vordane2022\\set_vordane2022.exe");
  EXPECT_EQ(entries[0].key, QStringLiteral(".vrx2022"));
  EXPECT_EQ(entries[0].value, QStringLiteral("setvordane2022.Document"));
  EXPECT_EQ(entries[1].key, QStringLiteral("setvordane2022.Document"));
  EXPECT_EQ(entries[1].value, QStringLiteral("set_vordane2022.Document"));
  EXPECT_EQ(entries[2].key, QStringLiteral("setvordane2022.Document/DefaultIcon"));
  EXPECT_EQ(entries[2].value, program + QStringLiteral(",-129"));
  EXPECT_EQ(entries[3].key, QStringLiteral("setvordane2022.Document/shell/open/command"));
  EXPECT_EQ(entries[3].value, QLatin1Char('"') + program + QStringLiteral("\" \"%1\""));
}

TEST_F(FileTypeRegistrationTest, WrittenOnceRepairedWhereChangedAndNeverRewritten) {
  const ClassesChange first = Register();
  EXPECT_EQ(first.written, 4);
  ExpectHeld(user_, kProgram);
  const auto written = WriteTimes();
  for (const auto& [key, time] : written) EXPECT_TRUE(time) << key.toStdString();

  const ClassesChange again = Register();
  EXPECT_EQ(again.written, 0);
  EXPECT_EQ(again.removed, 0);
  EXPECT_EQ(WriteTimes(), written);

  // Another program took the open command; the next start takes it back and touches nothing else.
  user_.setValue(QStringLiteral("setvordane2022.Document/shell/open/command/."), QStringLiteral("other.exe \"%1\""));
  user_.sync();
  auto changed = WriteTimes();
  const ClassesChange repair = Register();
  EXPECT_EQ(repair.written, 1);
  ExpectHeld(user_, kProgram);
  const auto repaired = WriteTimes();
  for (const auto& [key, time] : repaired) {
    if (key != QStringLiteral("setvordane2022.Document/shell/open/command")) {
      EXPECT_EQ(time, changed[key]) << key.toStdString();
    }
  }

  // The program moved: every entry that names its path follows it.
  EXPECT_EQ(Register(kOtherProgram).written, 2);
  ExpectHeld(user_, kOtherProgram);
}

TEST_F(FileTypeRegistrationTest, TheUsersCopiesGoWhileTheMachinesServe) {
  for (const ClassesEntry& entry : SpecFileTypeEntries(kProgram)) {
    machine_.setValue(entry.key + QStringLiteral("/."), entry.value);
  }
  machine_.sync();
  // The machine's name another program: the user's are written.
  ASSERT_EQ(Register(kOtherProgram).written, 4);
  // The installed program started under a path typed in other letter case is the installed one.
  const ClassesChange installed = Register(kProgram.toLower());
  EXPECT_EQ(installed.written, 0);
  EXPECT_EQ(installed.removed, 2);
  EXPECT_TRUE(user_.childGroups().isEmpty()) << user_.childGroups().join(QLatin1Char(' ')).toStdString();
  ExpectHeld(machine_, kProgram);
  EXPECT_EQ(Register().removed, 0);

  // Another program's way to open the files stays, and so does the user's choice of another type.
  ASSERT_EQ(Register(kOtherProgram).written, 4);
  user_.setValue(QStringLiteral(".vrx2022/OpenWithProgids/other.Document"), QString());
  EXPECT_EQ(Register().removed, 2);
  EXPECT_TRUE(user_.contains(QStringLiteral(".vrx2022/OpenWithProgids/other.Document")));
  EXPECT_FALSE(user_.contains(QStringLiteral(".vrx2022/.")));
  EXPECT_FALSE(user_.childGroups().contains(QStringLiteral("setvordane2022.Document")));
  user_.setValue(QStringLiteral(".vrx2022/."), QStringLiteral("other.Document"));
  EXPECT_EQ(Register().removed, 0);
  EXPECT_EQ(DefaultOf(user_, QStringLiteral(".vrx2022")), QStringLiteral("other.Document"));
}

}  // namespace
}  // namespace vordane
