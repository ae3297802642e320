/*
 * Carries what the commands print: messages go to stderr through ForPeople, results to stdout as
 * unchanged bytes, so a redirected table holds no notices. The functions that return an int give
 * an exit code a command can pass straight on.
 */
#include "cli/command_io.h"

#include <cstdio>

#include "cli/cli_command.h"
#include "text/people_text.h"

namespace vordane::cli {

int UsageError(const Command& command, const QString& wrong) {
  if (!wrong.isEmpty())
    std::fprintf(stderr, "vordanectl %s: %s is wrong here; ", command.name, ForPeople(wrong).c_str());
  std::fprintf(stderr, "usage: vordanectl %s %s\n", command.name, command.usage);
  return kExitUsage;
}

void Notice(const QString& message) { std::fprintf(stderr, "vordanectl: %s\n", ForPeople(message).c_str()); }

int Failure(const QString& message) {
  Notice(message);
  return kExitFailure;
}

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
  // `fwrite` may only fill the buffer, so a full disk can first show up at the flush; both have to
  // succeed.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    return Failure(QString::fromUtf8("standard output: write failed"));
  }
  return kExitOk;
}

}  // namespace vordane::cli
