#pragma once
// What vordanectl's commands that read spec files and print share: a spec file loaded as the program
// opens one, and the standard output written whole.

#include <QString>
#include <optional>
#include <string_view>

#include "specset/spec_document.h"

namespace vordane::cli {

// Loads a spec file as the program opens one, its notice on stderr; nothing after printing the file's
// message.
std::optional<SpecDocument> LoadSpecSet(const QString& path);

// Writes `bytes` to the standard output; kExitOk, or kExitFailure after saying that it failed.
int WriteStdout(std::string_view bytes);

}  // namespace vordane::cli
