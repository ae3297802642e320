#pragma once
// The editor form view: the spec set being edited, one model at a time, and the reference panel.

#include <QWidget>

#include "app/dialog_builder.h"
#include "spec/set_vordane2022doc.h"

namespace vordane {

class Cset_vordane2022View : public QWidget {
  Q_OBJECT

 public:
  explicit Cset_vordane2022View(Cset_vordane2022Doc& document, QWidget* parent = nullptr);

  Cset_vordane2022Doc* GetDocument() const { return &document_; }
  const DialogControls& controls() const { return controls_; }

  // Runs each time a document is attached to the view: at start-up and after every New and Open.
  void OnInitialUpdate();

  QSize sizeHint() const override { return controls_.size(); }

 private:
  Cset_vordane2022Doc& document_;
  DialogControls controls_;
};

}  // namespace vordane
