/*
 * Fills two spec sets, from files or from the device, compares them, and prints the differences as
 * lines or JSON. The sets keep the order of the operands, so the first word is side A whether it
 * names a file or the device. The device's models are read once as specs and once more as raw
 * images by the same transfer, and the images go into a second pass over the finished comparison.
 */
#include "cli/diff_command.h"

#include <array>

#include "cli/command_io.h"
#include "cli/comparison_json.h"
#include "cli/device_session.h"
#include "device/image_differences.h"
#include "device/model_transfer.h"
#include "specset/spec_comparison.h"

namespace vordane::cli {
namespace {

const QString kDevice = QStringLiteral("--device");
const QString kJson = QStringLiteral("--json");

}  // namespace

int RunDiff(const Command& self, const QStringList& args, DevicePorts& ports) {
  // --device is accepted as an operand, not as a flag, so that it keeps its place: "--device x"
  // and "x --device" put the device on different sides.
  const ParsedArgs parsed = ParseDeviceArgs(args, {}, {kJson}, {kDevice});
  if (!parsed.Fits(2)) return UsageError(self, parsed.Misfit(2));
  const qsizetype devices = parsed.positional.count(kDevice);
  // The device once at most, and the device's options only with it.
  if (devices > 1) return UsageError(self, kDevice);
  if (devices == 0 && NamesDeviceOptions(parsed)) return UsageError(self);

  // The files first: one that cannot be read is said before the device is sought.
  std::array<SpecSet, 2> sets;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const QString& operand = parsed.positional[static_cast<qsizetype>(i)];
    // The device's set stays empty in this loop and is filled by the transfer below.
    if (operand == kDevice) continue;
    const std::optional<SpecDocument> document = LoadSpecSet(operand);
    if (!document) return kExitFailure;
    sets[i] = *document;
  }
  // Also false for two files; `images` is empty then.
  const bool deviceIsA = parsed.positional[0] == kDevice;
  std::vector<ModelRecord> images;  // the device's, as it sent them
  if (devices == 1) {
    DeviceSession session(ports);
    if (const int code = session.Open(self, parsed); code != kExitOk) return code;
    // A reference into `sets`, so the transfer fills the very set that is compared.
    SpecSet& device = sets[deviceIsA ? 0 : 1];  // all 20 slots
    ProgressLine progress("models");
    const TransferResult result = ReadAllModels(
        session.link(), device,
        [&](int done, int total) {
          progress.Show(done, total);
          return true;
        },
        &images);
    // Anything but a finished transfer ends here, so slots that were not read never show up as
    // differences.
    if (result != TransferResult::Done) return session.Fail("装置から機種を読み込めませんでした。");
  }

  SpecComparison comparison = CompareSpecSets(sets[0], sets[1], {.comments = devices == 0});
  AddImageOnlyDifferences(comparison, images, deviceIsA);
  std::string out;
  if (parsed.flags.contains(kJson)) {
    out = ComparisonToJson(comparison);
  } else {
    for (const std::string& line : DifferenceLines(comparison)) out += line + "\n";
  }
  // A failed write returns its own code in place of the comparison's result, so a script that sees
  // "same" or "different" knows the output was written.
  if (const int code = WriteStdout(out); code != kExitOk) return code;
  return comparison.Same() ? kExitOk : kExitDifferent;
}

}  // namespace vordane::cli
