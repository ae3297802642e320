#include "cli/command_io.h"

#include <cstdio>

#include "cli/cli_command.h"

namespace vordane::cli {

std::optional<SpecDocument> LoadSpecSet(const QString& path) {
  SpecDocument document;
  const FileOutcome outcome = document.OnOpenDocument(path);
  if (!outcome.ok) {
    Failure(outcome.message);
    return std::nullopt;
  }
  if (!outcome.notice.isEmpty()) Notice(outcome.notice);
  return document;
}

int WriteStdout(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    return Failure(QString::fromUtf8("standard output: write failed"));
  }
  return kExitOk;
}

}  // namespace vordane::cli
