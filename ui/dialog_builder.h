#pragma once
// Turns a dialog template into widgets: one child of `parent` per control, placed by converting dialog
// units with the template font's average character width w and height h (x·w/4, y·h/8).

#include <QHash>
#include <QLabel>
#include <QList>
#include <QSize>
#include <QWidget>

#include "res/dialog_template.h"

namespace vordane {

class DialogControls {
 public:
  QWidget* widget(int id) const { return byId_.value(id); }

  template <typename T>
  T* get(int id) const {
    return qobject_cast<T*>(byId_.value(id));
  }

  // Every control's widget, numbered or not, in template order.
  const QList<QWidget*>& widgets() const { return widgets_; }

  // The size of the whole template in pixels.
  QSize size() const { return size_; }

 private:
  friend DialogControls BuildDialogControls(const res::DialogTemplate&, QWidget*);
  QHash<int, QWidget*> byId_;
  QList<QWidget*> widgets_;
  QSize size_;
};

DialogControls BuildDialogControls(const res::DialogTemplate& dialog, QWidget* parent);

// Changes a label's text after the form is built; a one-line label widens to its new text, as the
// builder widens it to the template's, and never narrows below its place in the template.
void SetLabelText(QLabel& label, const QString& text);

}  // namespace vordane
