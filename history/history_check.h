#pragma once
// 表示 → 検査履歴の点検: the archive checked whole (Archive::Check) with progress and キャンセル, and what
// the check found in one box, each finding a line below it. Changes nothing in the archive.

#include <QString>

#include "ui/prompts.h"

class QWidget;

namespace vordane {

void CheckHistoryArchive(const QString& url, Prompts& prompts, QWidget* parent);

}  // namespace vordane
