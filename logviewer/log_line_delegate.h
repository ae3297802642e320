#pragma once
// Draws the record list's lines so that the date and the result always show, whatever the font's
// width: when the list is too narrow for a whole line, the model's name gives way, cut with "…".

#include <QFontMetrics>
#include <QStringList>
#include <QStyledItemDelegate>

namespace vordane {

// The line of `parts` (when, name, slot and result) as it fits `width` pixels in `metrics`: whole when
// it fits, else with the name cut; the end of the line goes only when even that does not fit.
QString FittedLogLine(const QStringList& parts, const QFontMetrics& metrics, int width);

class LogLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // As wide as nothing: the list makes each row as wide as itself, never wider, so that no line runs out
  // of sight behind a horizontal scroll bar.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The text a row shows in `option`'s rectangle.
  QString ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

}  // namespace vordane
