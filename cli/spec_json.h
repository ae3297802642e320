#pragma once
// The spec set as UTF-8 JSON, for scripts: the models in use with their steps in use.
//
//   {"modelCount": n, "models": [{"name", "packCount", "comment", "steps": [{"method", "powerSupply",
//    "delayMs", "currentLow", "currentHigh", "voltageLow", "voltageHigh", "powerOutputs": [3 flags],
//    "switchInputs": [9 flags], "ledOutputs": [9 flags]}]}]}
//
// The form is lossless, so that a spec file taken to JSON and back gives the same bytes:
// - a float is the shortest decimal that reads back to it; infinity, NaN and negative zero, which a JSON
//   number cannot carry through Qt's reader, are the string "0x" and the 8 hex digits of its IEEE bits;
// - a name or comment whose Shift_JIS bytes do not come back exactly from its text (bytes that are not
//   valid Shift_JIS, characters with two code page 932 forms) also has "nameBytes" / "commentBytes",
//   the bytes in hex, used as long as the text still reads as they do;
// - bytes after the name's NUL that are not all zero are kept in "nameTail", in hex; a name of 16 bytes
//   fills the field without a NUL;
// - a method code is any int32 and a flag any byte, so codes and flags the editor does not set survive.

#include <QByteArray>
#include <optional>
#include <string>

#include "specset/spec_set.h"

namespace vordane::cli {

std::string SpecSetToJson(const SpecSet& set);

// Builds a spec set from the JSON form. JSON that breaks the ranges of the spec set is refused:
// nothing is returned and `error` names the field, as in "models[2].steps[0].switchInputs: ...".
std::optional<SpecSet> SpecSetFromJson(const QByteArray& json, std::string& error);

}  // namespace vordane::cli
