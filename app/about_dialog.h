#pragma once
// The about box, laid out from its template: the icon, the version and the notice, and OK.

#include <QDialog>

namespace vordane {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace vordane
