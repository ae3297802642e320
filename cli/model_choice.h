#pragma once
// A model as `vordanectl archive` names it in --model: "N:NAME", the slot numbered from 1 and the name
// (all that follows the colon), as `summary --by model` lists them.

#include <QString>
#include <optional>

#include "archive/archive_query.h"

namespace vordane::cli {

// The model that `text` names; nullopt for a text of another form. Any slot a record holds can be
// named, also one a device sent outside 1..20.
std::optional<ArchivedModel> ModelChoice(const QString& text);
// "N:NAME" for `model`: what ModelChoice() reads back as it.
QString ModelChoiceText(const ArchivedModel& model);

}  // namespace vordane::cli
