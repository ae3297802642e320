#include "sheet/sheet_layout.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "sheet/sheet_text.h"

namespace vordane {
namespace {

constexpr double kHeaderGapMm = 3.0;       // below the page header
constexpr double kTitleGapMm = 5.0;        // below the first page's title block
constexpr double kModelGapMm = 6.0;        // between two models
constexpr double kSpacerMm = 1.5;          // between a model's heading, comment and table
constexpr double kApprovalWidthMm = 28.0;  // each of 作成, 確認, 承認
constexpr double kApprovalLabelMm = 5.0;
constexpr double kApprovalStampMm = 16.0;
constexpr double kApprovalDateMm = 6.0;
constexpr double kPageNumberWidthMm = 40.0;
constexpr double kCommentLabelMm = 20.0;
constexpr double kPackCountWidthMm = 60.0;
constexpr double kTitleWidthMm = 120.0;

// The step table's columns, left to right; together as wide as the page's printable area.
constexpr std::array<double, kStepColumnCount> kColumnWidthsMm = {14, 29, 16, 14, 32, 29, 52, 22, 69};
static_assert(std::accumulate(kColumnWidthsMm.begin(), kColumnWidthsMm.end(), 0.0) == kSheetWidthMm);

class BandBuilder {
 public:
  explicit BandBuilder(const SheetFonts& fonts) : fonts_(fonts) {}

  // A cell whose height is that of its text, broken into lines that fit its width.
  SheetCell Cell(double xMm, double widthMm, const QString& text, SheetFontRole role,
                 Qt::Alignment alignment = Qt::AlignLeft, SheetCell::Frame frame = SheetCell::Frame::None) const {
    SheetCell cell;
    cell.lines = fonts_.Wrap(text, role, widthMm - 2 * kSheetCellPaddingMm);
    cell.rectMm =
        QRectF(xMm, 0, widthMm, static_cast<double>(cell.lines.size()) * fonts_.LineMm(role) + 2 * kSheetLinePaddingMm);
    cell.role = role;
    cell.alignment = alignment;
    cell.frame = frame;
    return cell;
  }

  // A row of cells as high as its highest, every cell stretched to that height.
  static SheetBand Row(std::vector<SheetCell> cells) {
    SheetBand band;
    for (const SheetCell& cell : cells) band.heightMm = std::max(band.heightMm, cell.rectMm.height());
    for (SheetCell& cell : cells) cell.rectMm.setHeight(band.heightMm);
    band.cells = std::move(cells);
    return band;
  }

  static SheetBand Spacer(double heightMm) { return SheetBand{heightMm, {}}; }

 private:
  const SheetFonts& fonts_;
};

QString Utf8(const char* text) { return QString::fromUtf8(text); }

SheetCell Boxed(SheetCell cell, double yMm, double heightMm) {
  cell.rectMm = QRectF(cell.rectMm.x(), yMm, cell.rectMm.width(), heightMm);
  cell.frame = SheetCell::Frame::Box;
  return cell;
}

// The first page's title and the approval block: 作成, 確認 and 承認, each with room for a stamp and a
// date line.
SheetBand TitleBlock(const BandBuilder& build) {
  SheetBand band;
  band.heightMm = kApprovalLabelMm + kApprovalStampMm + kApprovalDateMm;
  band.cells.push_back(build.Cell(0, kTitleWidthMm, Utf8("検査規格書"), SheetFontRole::Title));
  SheetCell program = build.Cell(0, kTitleWidthMm, QStringLiteral("set_vordane2022"), SheetFontRole::Text);
  program.rectMm.moveTop(band.heightMm - program.rectMm.height());
  band.cells.push_back(program);
  const double left = kSheetWidthMm - 3 * kApprovalWidthMm;
  const char* const labels[] = {"作成", "確認", "承認"};
  // Row by row, so that the text reads in that order.
  for (int i = 0; i < 3; ++i) {
    band.cells.push_back(Boxed(build.Cell(left + i * kApprovalWidthMm, kApprovalWidthMm, Utf8(labels[i]),
                                          SheetFontRole::Text, Qt::AlignHCenter),
                               0, kApprovalLabelMm));
  }
  for (int i = 0; i < 3; ++i) {
    band.cells.push_back(Boxed(build.Cell(left + i * kApprovalWidthMm, kApprovalWidthMm, {}, SheetFontRole::Text),
                               kApprovalLabelMm, kApprovalStampMm));
  }
  for (int i = 0; i < 3; ++i) {
    band.cells.push_back(Boxed(build.Cell(left + i * kApprovalWidthMm, kApprovalWidthMm, Utf8("　　年　月　日"),
                                          SheetFontRole::Text, Qt::AlignRight),
                               kApprovalLabelMm + kApprovalStampMm, kApprovalDateMm));
  }
  return band;
}

SheetBand Heading(const BandBuilder& build, int slot, const ModelSpec& model, bool continued) {
  QString title = SheetModelTitle(slot, model);
  if (continued) title += Utf8("（続き）");
  const double titleWidth = kSheetWidthMm - kPackCountWidthMm;
  return BandBuilder::Row(
      {build.Cell(0, titleWidth, title, SheetFontRole::Heading, Qt::AlignLeft, SheetCell::Frame::RuleBelow),
       build.Cell(titleWidth, kPackCountWidthMm, SheetPackCountText(model), SheetFontRole::Heading, Qt::AlignRight,
                  SheetCell::Frame::RuleBelow)});
}

// One band per line, a line apart as in a paragraph, so that a comment longer than a page can go on
// over the next.
std::vector<SheetBand> CommentBands(const SheetFonts& fonts, const ModelSpec& model) {
  const double width = kSheetWidthMm - kCommentLabelMm;
  QStringList lines;
  for (const QString& line : SheetCommentLines(model)) {
    lines += fonts.Wrap(line, SheetFontRole::Text, width - 2 * kSheetCellPaddingMm);
  }
  if (lines.isEmpty()) lines.append(QString());
  const double lineMm = fonts.LineMm(SheetFontRole::Text);
  const auto lineCell = [lineMm](double xMm, double widthMm, const QString& text) {
    SheetCell cell;
    cell.rectMm = QRectF(xMm, 0, widthMm, lineMm);
    cell.lines = QStringList{text};
    return cell;
  };
  std::vector<SheetBand> bands;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    SheetBand band{lineMm, {}};
    if (i == 0) band.cells.push_back(lineCell(0, kCommentLabelMm, Utf8("コメント")));
    band.cells.push_back(lineCell(kCommentLabelMm, width, lines[i]));
    bands.push_back(std::move(band));
  }
  return bands;
}

std::vector<SheetCell> TableRow(const BandBuilder& build, const std::array<QString, kStepColumnCount>& texts,
                                Qt::Alignment alignment) {
  std::vector<SheetCell> cells;
  double x = 0;
  for (int c = 0; c < kStepColumnCount; ++c) {
    const auto column = static_cast<std::size_t>(c);
    cells.push_back(
        build.Cell(x, kColumnWidthsMm[column], texts[column], SheetFontRole::Text, alignment, SheetCell::Frame::Box));
    x += kColumnWidthsMm[column];
  }
  return cells;
}

SheetBand TableHeading(const BandBuilder& build) {
  std::array<QString, kStepColumnCount> titles;
  for (int c = 0; c < kStepColumnCount; ++c)
    titles[static_cast<std::size_t>(c)] = StepColumnTitle(static_cast<StepColumn>(c));
  std::vector<SheetCell> cells = TableRow(build, titles, Qt::AlignHCenter);
  for (SheetCell& cell : cells) cell.shaded = true;
  return BandBuilder::Row(std::move(cells));
}

SheetBand StepRow(const BandBuilder& build, int index, const StepSpec& step) {
  std::array<QString, kStepColumnCount> texts;
  for (int c = 0; c < kStepColumnCount; ++c)
    texts[static_cast<std::size_t>(c)] = StepCellText(static_cast<StepColumn>(c), index, step);
  return BandBuilder::Row(TableRow(build, texts, Qt::AlignLeft));
}

// One model's bands, and what a page that goes on with it begins with.
struct ModelBlock {
  std::vector<SheetBand> bands;
  SheetBand continuedHeading;
  SheetBand tableHeading;
  std::size_t firstStepBand = 0;  // bands from here on are rows of the step table

  double HeightMm() const {
    double height = 0;
    for (const SheetBand& band : bands) height += band.heightMm;
    return height;
  }
};

ModelBlock MakeModelBlock(const BandBuilder& build, const SheetFonts& fonts, int slot, const ModelSpec& model) {
  ModelBlock block;
  block.continuedHeading = Heading(build, slot, model, true);
  block.tableHeading = TableHeading(build);
  block.bands.push_back(Heading(build, slot, model, false));
  block.bands.push_back(BandBuilder::Spacer(kSpacerMm));
  for (SheetBand& band : CommentBands(fonts, model)) block.bands.push_back(std::move(band));
  block.bands.push_back(BandBuilder::Spacer(kSpacerMm));
  block.bands.push_back(block.tableHeading);
  block.firstStepBand = block.bands.size();
  const int stepCount = ClampCount(model.stepCount, kMaxSteps);
  for (int s = 0; s < stepCount; ++s)
    block.bands.push_back(StepRow(build, s, model.steps[static_cast<std::size_t>(s)]));
  if (stepCount == 0) {
    block.bands.push_back(BandBuilder::Row({build.Cell(0, kSheetWidthMm, Utf8("ステップなし"), SheetFontRole::Text,
                                                       Qt::AlignLeft, SheetCell::Frame::Box)}));
  }
  return block;
}

class Pager {
 public:
  Pager(double headerMm, const SheetBand& titleBlock) : headerMm_(headerMm) {
    NewPage();
    Place(titleBlock);
    y_ += kTitleGapMm;
    pages_.back().bodyTopMm = y_;
  }

  void PlaceModel(int slot, const ModelBlock& block) {
    const double gap = HasModel() ? kModelGapMm : 0;
    const double height = block.HeightMm();
    // A model that fits on a page is never split: it starts a page of its own when the rest of this
    // one is too short. A longer one starts on a new page too, and is split where the page ends.
    if (!Fits(gap + height) && (HasModel() || height <= FullBodyMm())) {
      NewPage();
    } else {
      y_ += gap;
    }
    for (std::size_t i = 0; i < block.bands.size(); ++i) {
      // The table's heading stays with its first row.
      const bool heading = i + 1 == block.firstStepBand;
      const double needed = block.bands[i].heightMm + (heading ? block.bands[i + 1].heightMm : 0);
      if (!Fits(needed) && y_ > pages_.back().bodyTopMm) {
        NewPage();
        Place(block.continuedHeading);
        if (i >= block.firstStepBand) Place(block.tableHeading);
      }
      Place(block.bands[i]);
      std::vector<int>& models = pages_.back().models;
      if (models.empty() || models.back() != slot) models.push_back(slot);
    }
  }

  // Below what is on the page; the caller knows that it fits.
  void Place(const SheetBand& band) {
    pages_.back().bands.push_back({y_, band});
    y_ += band.heightMm;
    pages_.back().usedMm = y_;
  }

  std::vector<SheetPage> TakePages() { return std::move(pages_); }
  double FullBodyMm() const { return kSheetHeightMm - headerMm_; }

 private:
  bool HasModel() const { return !pages_.back().models.empty(); }
  bool Fits(double heightMm) const { return y_ + heightMm <= kSheetHeightMm + 1e-9; }

  void NewPage() {
    pages_.emplace_back();
    y_ = headerMm_;
    pages_.back().bodyTopMm = y_;
    pages_.back().usedMm = y_;
  }

  double headerMm_;
  double y_ = 0;
  std::vector<SheetPage> pages_;
};

}  // namespace

SheetPlan PlanSpecSheet(const SheetSource& source, const SheetFonts& fonts) {
  const BandBuilder build(fonts);
  SheetPlan plan;
  const double textWidth = kSheetWidthMm - kPageNumberWidthMm;
  plan.header = BandBuilder::Row({build.Cell(0, textWidth, SheetHeaderText(source), SheetFontRole::Text, Qt::AlignLeft,
                                             SheetCell::Frame::RuleBelow),
                                  build.Cell(textWidth, kPageNumberWidthMm, {}, SheetFontRole::Text, Qt::AlignRight,
                                             SheetCell::Frame::RuleBelow)});
  plan.pageNumber = plan.header.cells.back();
  plan.header.cells.pop_back();
  plan.modelGapMm = kModelGapMm;
  Pager pager(plan.header.heightMm + kHeaderGapMm, TitleBlock(build));
  const int modelCount = ClampCount(source.set.modelCount, kMaxModels);
  for (int m = 0; m < modelCount; ++m) {
    const ModelBlock block = MakeModelBlock(build, fonts, m, source.set.models[static_cast<std::size_t>(m)]);
    plan.modelHeightsMm.push_back(block.HeightMm());
    pager.PlaceModel(m, block);
  }
  // A set without models says so where they would be, so that the sheet is not taken for a cut one.
  if (modelCount == 0) {
    pager.Place(BandBuilder::Row({build.Cell(0, kSheetWidthMm, Utf8("機種がありません"), SheetFontRole::Text,
                                             Qt::AlignLeft, SheetCell::Frame::Box)}));
  }
  plan.pages = pager.TakePages();
  return plan;
}

}  // namespace vordane
