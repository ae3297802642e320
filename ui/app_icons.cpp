/*
 * Builds each icon from compiled-in XPM data; QPixmap needs a QGuiApplication to exist first.
 */
#include "ui/app_icons.h"

#include <QPixmap>

#include "res/icons/app_icon.xpm"
#include "res/icons/document_icon.xpm"

namespace vordane {

QIcon ApplicationIcon() { return QIcon(QPixmap(kAppIconXpm)); }

QIcon DocumentIcon() { return QIcon(QPixmap(kDocumentIconXpm)); }

}  // namespace vordane
