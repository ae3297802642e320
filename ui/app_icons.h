#pragma once
// The application's icon (128) and the spec file's icon (129).

#include <QIcon>

namespace vordane {

QIcon ApplicationIcon();
QIcon DocumentIcon();

}  // namespace vordane
