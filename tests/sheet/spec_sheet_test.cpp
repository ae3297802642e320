// The sheet as PDF, read back with poppler's tools: every name, comment and limit is text with the
// digits it holds, in an embedded Japanese font; every page has its header; the pages follow the rule
// that no model is split unless it is longer than a page.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

#include "sheet/sheet_layout.h"
#include "sheet/spec_sheet.h"
#include "tests/cli/rich_spec_set.h"
#include "tests/sheet/pdf_tools.h"
#include "tests/sheet/sheet_fixtures.h"
#include "tests/support/qt_printers.h"

namespace vordane::test {
namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

SheetSource FullSource() {
  return {FullSheetSet(), QStringLiteral("full.vrx2022"), QDateTime(QDate(2027, 1, 5), QTime(9, 12)),
          QStringLiteral("0123456789ab"), false};
}

// The text's lines, each with its runs of blanks made one blank.
QStringList Lines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) lines.append(line.simplified());
  return lines;
}

class SpecSheetPdf : public ::testing::Test {
 protected:
  QString Write(const SheetSource& source) {
    const QString path = dir_.filePath(QStringLiteral("sheet%1.pdf").arg(++written_));
    const FileOutcome outcome = WriteSpecSheet(path, source);
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    return path;
  }

  QTemporaryDir dir_;
  int written_ = 0;
};

TEST_F(SpecSheetPdf, EveryNameCommentAndLimitIsTextWithItsDigits) {
  const SheetSource source = FullSource();
  const QStringList lines = Lines(PdfText(Write(source)));
  for (int m = 0; m < kMaxModels; ++m) {
    const ModelSpec& model = source.set.models[static_cast<std::size_t>(m)];
    SCOPED_TRACE(m);
    const QString heading = QStringLiteral("#%1 ").arg(m + 1, 2, 10, QLatin1Char('0')) + ExpectedName(model) +
                            Utf8(" 梱包数 ") + QString::number(model.packCount);
    EXPECT_TRUE(lines.contains(heading)) << heading.toStdString();
    const QStringList comment = ExpectedCommentLines(model);
    ASSERT_EQ(comment.size(), 3);
    EXPECT_TRUE(lines.contains(Utf8("コメント ") + comment[0])) << comment[0].toStdString();
    EXPECT_TRUE(lines.contains(comment[1])) << comment[1].toStdString();
    EXPECT_TRUE(lines.contains(comment[2])) << comment[2].toStdString();
    for (int s = 0; s < kMaxSteps; ++s) {
      const QString step = ExpectedStepLine(s, model.steps[static_cast<std::size_t>(s)]);
      EXPECT_TRUE(lines.contains(step)) << step.toStdString();
    }
  }
  EXPECT_TRUE(
      lines.contains(Utf8("ステップ 検査方法 遅延時間 電源番号 電流値 下限 〜 上限 電圧値 下限 〜 上限 SW入力 "
                          "電源出力 LED制御出力")));
}

TEST_F(SpecSheetPdf, TheJapaneseFontIsEmbedded) {
  const QStringList fonts = PdfFonts(Write(FullSource()));
  ASSERT_EQ(fonts.size(), 1) << fonts.join(QLatin1Char('\n')).toStdString();
  // name, type, encoding, then "emb sub uni" and the object's number.
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("^(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))
          .match(fonts[0]);
  ASSERT_TRUE(match.hasMatch()) << fonts[0].toStdString();
  EXPECT_EQ(match.captured(1), QStringLiteral("IPAGothic"));
  EXPECT_EQ(match.captured(2), QStringLiteral("yes")) << "embedded";
  EXPECT_EQ(match.captured(4), QStringLiteral("yes")) << "with the characters of its glyphs";
}

TEST_F(SpecSheetPdf, EveryPageHasTheHeaderAndTheFirstTheApprovalBlock) {
  SheetSource source = FullSource();
  const QString path = Write(source);
  const int pages = PdfPageCount(path);
  ASSERT_GT(pages, 1);
  EXPECT_EQ(PdfPageSize(path), QStringLiteral("842 x 595 pts (A4)"));
  for (int p = 1; p <= pages; ++p) {
    SCOPED_TRACE(p);
    const QStringList lines = Lines(PdfPageText(path, p));
    EXPECT_EQ(lines.value(0),
              Utf8("full.vrx2022 更新 2027-01-05 09:12 SHA-256 0123456789ab %1 / %2").arg(p).arg(pages));
    const bool approval = lines.contains(Utf8("作成 確認 承認"));
    EXPECT_EQ(approval, p == 1);
  }
  EXPECT_TRUE(Lines(PdfPageText(path, 1)).contains(Utf8("年 月 日 年 月 日 年 月 日")));

  source.unsaved = true;
  source.digest12.clear();
  source.modified = {};
  source.fileName = Utf8("無題");
  const QString unsaved = Write(source);
  for (int p = 1; p <= PdfPageCount(unsaved); ++p) {
    EXPECT_EQ(Lines(PdfPageText(unsaved, p)).value(0), Utf8("無題 未保存 %1 / %2").arg(p).arg(pages));
  }
}

// Models of every size, and two longer than a page (a long comment, which is broken into lines).
SpecSet MixedSet() {
  SpecSet set = FullSheetSet();
  for (int m = 0; m < kMaxModels; ++m) set.models[static_cast<std::size_t>(m)].stepCount = (m * 7) % 21;
  set.models[3].comment = std::string(9000, 'w');
  set.models[4].comment.clear();
  for (int line = 0; line < 60; ++line) set.models[4].comment += "line " + std::to_string(line) + "\r\n";
  set.models[5].stepCount = 0;
  return set;
}

// The rule: a model starts a new page only when it does not fit on the rest of the page before, and is
// split only when it is longer than a page.
void ExpectPagesFollowTheRule(const SheetPlan& plan, int modelCount) {
  ASSERT_EQ(plan.modelHeightsMm.size(), static_cast<std::size_t>(modelCount));
  const double fullBody = kSheetHeightMm - plan.pages.back().bodyTopMm;
  std::vector<int> pagesOf(static_cast<std::size_t>(modelCount), 0);
  for (std::size_t p = 0; p < plan.pages.size(); ++p) {
    const SheetPage& page = plan.pages[p];
    ASSERT_FALSE(page.models.empty()) << "page " << p + 1 << " is empty";
    EXPECT_LE(page.usedMm, kSheetHeightMm + 1e-9);
    for (const int model : page.models) ++pagesOf[static_cast<std::size_t>(model)];
    if (p == 0) continue;
    const SheetPage& before = plan.pages[p - 1];
    const int first = page.models.front();
    if (before.models.back() == first) continue;  // the model goes on from the page before
    const double height = plan.modelHeightsMm[static_cast<std::size_t>(first)];
    EXPECT_GT(before.usedMm + plan.modelGapMm + height, kSheetHeightMm) << "model " << first << " would have fit";
  }
  for (int m = 0; m < modelCount; ++m) {
    SCOPED_TRACE(m);
    ASSERT_GE(pagesOf[static_cast<std::size_t>(m)], 1);
    if (plan.modelHeightsMm[static_cast<std::size_t>(m)] <= fullBody) {
      EXPECT_EQ(pagesOf[static_cast<std::size_t>(m)], 1);
    }
  }
}

TEST_F(SpecSheetPdf, PagesFollowTheRuleAndThePdfHasThem) {
  const SheetFonts fonts;
  // The full set: each model is longer than half a page, so each has a page of its own.
  const SheetPlan full = PlanSpecSheet(FullSource(), fonts);
  ExpectPagesFollowTheRule(full, kMaxModels);
  const double fullBody = kSheetHeightMm - full.pages.back().bodyTopMm;
  for (const double height : full.modelHeightsMm) EXPECT_GT(2 * height + full.modelGapMm, fullBody);
  EXPECT_EQ(full.pages.size(), std::size_t{kMaxModels});
  EXPECT_EQ(PdfPageCount(Write(FullSource())), kMaxModels);

  SheetSource mixed = FullSource();
  mixed.set = MixedSet();
  const SheetPlan plan = PlanSpecSheet(mixed, fonts);
  ExpectPagesFollowTheRule(plan, kMaxModels);
  EXPECT_GT(plan.modelHeightsMm[3], fullBody);
  EXPECT_GT(plan.modelHeightsMm[4], fullBody);
  const QString path = Write(mixed);
  ASSERT_EQ(PdfPageCount(path), static_cast<int>(plan.pages.size()));
  // A model longer than a page goes on with its heading again, and every line of its comment is there.
  const QString text = PdfText(path);
  EXPECT_TRUE(text.contains(Utf8("#05 ") + ExpectedName(mixed.set.models[4]) + Utf8("（続き）")));
  EXPECT_EQ(text.count(QLatin1Char('w')), 9000) << "the 9000-letter comment over two pages";
  const QStringList lines = Lines(text);
  for (int line = 1; line < 60; ++line) EXPECT_TRUE(lines.contains(QStringLiteral("line %1").arg(line))) << line;
  EXPECT_TRUE(lines.contains(Utf8("ステップなし")));
}

// A set without models says so where the models would be; one with models does not.
TEST_F(SpecSheetPdf, ASetWithoutModelsSaysSo) {
  SheetSource source = FullSource();
  source.set.modelCount = 0;
  const QString empty = Write(source);
  EXPECT_EQ(PdfPageCount(empty), 1);
  const QString text = PdfText(empty);
  EXPECT_TRUE(Lines(text).contains(Utf8("機種がありません"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("#01"))) << "no model's block";
  source.set.modelCount = 1;
  EXPECT_FALSE(PdfText(Write(source)).contains(Utf8("機種がありません")));
}

// A model longer than a page breaks where the page ends, but never between its table's heading and
// the table's first row: for every length of comment that puts the break near there.
TEST_F(SpecSheetPdf, ATableHeadingNeverEndsAPage) {
  const SheetFonts fonts;
  SheetSource source = FullSource();
  source.set.modelCount = 1;
  std::string comment;
  for (int lines = 1; lines <= 70; ++lines) {
    comment += "line\r\n";
    if (lines < 30) continue;
    SCOPED_TRACE(lines);
    source.set.models[0].comment = comment;
    const SheetPlan plan = PlanSpecSheet(source, fonts);
    ASSERT_GE(plan.pages.size(), 2u);
    for (const SheetPage& page : plan.pages) {
      const std::vector<SheetCell>& last = page.bands.back().band.cells;
      EXPECT_FALSE(!last.empty() && last.front().shaded) << "the page ends with the table's heading";
    }
  }
}

// What a file may hold beyond what the editor types: no text is lost or drawn as nothing.
TEST_F(SpecSheetPdf, ValuesBeyondTheEditorsAreShownWhole) {
  SheetSource source = FullSource();
  source.set = RichSpecSet();
  const QString squeezed = Squeezed(PdfText(Write(source)));
  for (const char* shown : {"340282346638528859811704183484516925440.0", "SIXTEEN-BYTES-NM", "nul\\x00ctl\\x01\\x1F",
                            "-2147483648", "2147483647ms", "コード6", "コード-2147483648", "-inf", "1e-45",
                            "16777216.0", "機種検査ＡＢＣE", "ｶﾀｶﾅ", "-nan"}) {
    EXPECT_TRUE(squeezed.contains(Squeezed(Utf8(shown)))) << shown;
  }
}

}  // namespace
}  // namespace vordane::test
