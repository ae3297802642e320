#include "logviewer/log_line_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "logviewer/log_list_model.h"

namespace vordane {

QString FittedLogLine(const QStringList& parts, const QFontMetrics& metrics, int width) {
  const QString whole = parts.join(QString());
  if (parts.size() != 3 || metrics.horizontalAdvance(whole) <= width) return whole;
  // The parts measured apart may come to a pixel less than the line (kerning, rounding): the name's room
  // shrinks by what the line still runs over.
  int nameRoom = width - metrics.horizontalAdvance(parts[0]) - metrics.horizontalAdvance(parts[2]);
  for (;;) {
    const QString fitted = parts[0] + metrics.elidedText(parts[1], Qt::ElideRight, std::max(nameRoom, 0)) + parts[2];
    const int over = metrics.horizontalAdvance(fitted) - width;
    if (over <= 0 || nameRoom <= 0) return fitted;
    nameRoom -= over;
  }
}

namespace {

QStyle* StyleOf(const QStyleOptionViewItem& option) {
  return option.widget ? option.widget->style() : QApplication::style();
}

}  // namespace

QString LogLineDelegate::ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem shown = option;
  initStyleOption(&shown, index);
  const QStyle* style = StyleOf(shown);
  // The style draws the text inside its rectangle less a margin on either side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, shown.widget) + 1;
  const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &shown, shown.widget).width() - 2 * margin;
  return FittedLogLine(index.data(LogListModel::kLinePartsRole).toStringList(), shown.fontMetrics, width);
}

void LogLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem shown = option;
  initStyleOption(&shown, index);
  shown.text = ShownText(option, index);
  StyleOf(shown)->drawControl(QStyle::CE_ItemViewItem, &shown, painter, shown.widget);
}

QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return {0, QStyledItemDelegate::sizeHint(option, index).height()};
}

}  // namespace vordane
