#pragma once
// vordanectl archive capability and archive limits: the measurement statistics of the steps, and the
// limits the devices applied against an approved spec file (archive_commands.cpp parses their words).

#include <QString>

#include "archive/archive.h"
#include "specset/spec_set.h"

namespace vordane::cli {

// The capability table of the records that pass `filter`, worst Cpk first (rows without one last), as
// CSV on stdout with one header line, or with `json` as a JSON object {"rows": [...]}.
int PrintCapability(Archive& archive, const ArchiveFilter& filter, bool json);

// The devices' steps whose limits in use differ from `approved`'s for the model of the same name, by
// device, model, step and period, as CSV on stdout with one header line; kExitOk when none differs,
// kExitDifferent when some do.
int PrintLimitsAgainst(Archive& archive, const ArchiveFilter& filter, const SpecSet& approved);

}  // namespace vordane::cli
