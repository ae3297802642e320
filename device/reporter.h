#pragma once
// What the core needs to tell or ask the user, handed in by the caller: the GUI shows message boxes
// (caption "set_vordane2022", warning icon), the command-line tool prints to stderr.

#include <string>

namespace vordane {

class Reporter {
 public:
  virtual ~Reporter() = default;
  // A message with an OK button (UTF-8).
  virtual void Warn(const std::string& message) = 0;
  // An OK/Cancel question (UTF-8); true for OK.
  virtual bool ConfirmOkCancel(const std::string& message) = 0;
};

}  // namespace vordane
