// `vordanectl sheet FILE.vrx2022 OUT.pdf`: the sheet of a file as PDF, made without a screen, the same
// under every locale. Its usage and file failures are among the other file commands' (vordanectl_test.cpp).
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>

#include "specset/spec_file.h"
#include "tests/cli/run_vordanectl.h"
#include "tests/sheet/pdf_tools.h"
#include "tests/sheet/sheet_fixtures.h"

namespace vordane::test {
namespace {

// Environment variables set (or, with no value, removed) for the runs in a scope, put back after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::initializer_list<std::pair<const char*, std::optional<std::string>>> settings) {
    for (const auto& [name, value] : settings) {
      const char* before = std::getenv(name);
      saved_.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
      Set(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) Set(name, value);
  }

 private:
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

class VordanectlSheet : public ::testing::Test {
 protected:
  QString Temp(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

  QString WriteFullSet() {
    const QString path = Temp("models.vrx2022");
    WriteBytes(path, StoreSpecFile(FullSheetSet()));
    return path;
  }

  QTemporaryDir dir_;
};

TEST_F(VordanectlSheet, WritesTheSheetOfTheFileWithoutAScreen) {
  const QString file = WriteFullSet();
  const ScopedEnvironment noScreen{
      {"QT_QPA_PLATFORM", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
  const Outcome run = RunVordanectl({QStringLiteral("sheet"), file, Temp("sheet.pdf")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(PdfPageCount(Temp("sheet.pdf")), kMaxModels);
  QFile bytes(file);
  ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
  const QString digest =
      QString::fromLatin1(QCryptographicHash::hash(bytes.readAll(), QCryptographicHash::Sha256).toHex());
  const QString modified = QFileInfo(file).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  EXPECT_EQ(PdfPageText(Temp("sheet.pdf"), 1).section(QLatin1Char('\n'), 0, 0),
            QString::fromUtf8("models.vrx2022 更新 %1 SHA-256 %2 1 / 20").arg(modified, digest.left(12)));
}

// An empty file loads as nothing: the document keeps the models it starts with, 20 empty ones, as the
// program shows them when it opens the file at start-up. The sheet shows them and says that the file
// does not hold them.
TEST_F(VordanectlSheet, AnEmptyFileGivesTheModelsADocumentOpenedFromItHoldsAsUnsaved) {
  WriteBytes(Temp("empty.vrx2022"), {});
  const Outcome run = RunVordanectl({QStringLiteral("sheet"), Temp("empty.vrx2022"), Temp("sheet.pdf")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const QString text = PdfText(Temp("sheet.pdf"));
  const QString header = text.section(QLatin1Char('\n'), 0, 0);
  EXPECT_TRUE(header.startsWith(QStringLiteral("empty.vrx2022 "))) << header.toStdString();
  EXPECT_TRUE(header.contains(QStringLiteral("SHA-256 e3b0c44298fc"))) << header.toStdString();
  EXPECT_TRUE(header.contains(QString::fromUtf8("未保存"))) << header.toStdString();
  for (int slot = 1; slot <= kMaxModels; ++slot) {
    EXPECT_TRUE(text.contains(QStringLiteral("#%1 ").arg(slot, 2, 10, QLatin1Char('0')))) << slot;
  }
}

// A file whose comments block is damaged loads with every comment empty: the sheet says so on every page.
TEST_F(VordanectlSheet, SaysWhenTheCommentsCouldNotBeRead) {
  std::vector<std::uint8_t> file = StoreSpecFile(FullSheetSet());
  file.resize(file.size() - 1);  // the last comment loses its last byte
  WriteBytes(Temp("cut.vrx2022"), file);
  const Outcome run = RunVordanectl({QStringLiteral("sheet"), Temp("cut.vrx2022"), Temp("sheet.pdf")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const int pages = PdfPageCount(Temp("sheet.pdf"));
  ASSERT_GT(pages, 0);
  for (int p = 1; p <= pages; ++p) {
    const QString header = PdfPageText(Temp("sheet.pdf"), p).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(header.contains(QString::fromUtf8("コメントを読み込めませんでした。"))) << header.toStdString();
    EXPECT_FALSE(header.contains(QString::fromUtf8("未保存"))) << header.toStdString();
  }
}

// 直, 入, 機 and 骨 are drawn in other forms by a face that follows a Chinese or Korean locale.
TEST_F(VordanectlSheet, PagesDrawTheSameUnderEveryLocale) {
  const QString file = WriteFullSet();
  const ScopedEnvironment locales{{"LOCPATH", std::string(VORDANE_TEST_LOCALES)}};
  QByteArray japanese;
  for (const char* locale : {"ja_JP.UTF-8", "zh_CN.UTF-8", "ko_KR.UTF-8"}) {
    SCOPED_TRACE(locale);
    // The locale is there to be taken.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr);
    std::setlocale(LC_CTYPE, before.c_str());
    const ScopedEnvironment under{{"LANG", std::string(locale)}, {"LC_ALL", std::string(locale)}};
    const QString pdf = Temp("sheet.pdf");
    const Outcome run = RunVordanectl({QStringLiteral("sheet"), file, pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QByteArray picture = PdfPagePicture(pdf, 1, 100);
    ASSERT_FALSE(picture.isEmpty());
    if (japanese.isEmpty()) {
      japanese = picture;
    } else {
      EXPECT_TRUE(picture == japanese) << "other shapes than under ja_JP";
    }
  }
}

}  // namespace
}  // namespace vordane::test
