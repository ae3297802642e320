#include "device/image_differences.h"

#include <string>
#include <utility>

#include "text/number_text.h"

namespace vordane {
namespace {

// Runs of differing offsets as "49: EE; 1064-1067: 0D F0 AD 0B" of `bytes`.
std::string RunsText(const std::vector<std::pair<std::size_t, std::size_t>>& runs, const ModelRecord& bytes) {
  std::string text;
  for (const auto& [first, last] : runs) {
    if (!text.empty()) text += "; ";
    text += first == last ? FormatC("%zu:", first) : FormatC("%zu-%zu:", first, last);
    for (std::size_t i = first; i <= last; ++i) text += FormatC(" %02X", bytes[i]);
  }
  return text;
}

}  // namespace

void AddImageOnlyDifferences(SpecComparison& comparison, const std::vector<ModelRecord>& images, bool deviceIsA) {
  for (ModelComparison& slot : comparison.models) {
    if (slot.slot >= static_cast<int>(images.size()) || slot.kind == ModelComparison::Kind::OnlyInA ||
        slot.kind == ModelComparison::Kind::OnlyInB) {
      continue;
    }
    const ModelRecord& image = images[static_cast<std::size_t>(slot.slot)];
    ModelSpec decoded;
    DecodeModelRecord(image, decoded);
    const ModelRecord written = EncodeModelRecord(decoded);
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < image.size(); ++i) {
      if (image[i] == written[i]) continue;
      if (!runs.empty() && runs.back().second + 1 == i) {
        runs.back().second = i;
      } else {
        runs.emplace_back(i, i);
      }
    }
    if (runs.empty()) continue;
    std::string onDevice = RunsText(runs, image);
    std::string byWrite = RunsText(runs, written);
    if (!deviceIsA) std::swap(onDevice, byWrite);
    slot.kind = ModelComparison::Kind::Different;
    slot.fields.push_back({-1, true, "機種の像のほかのバイト", std::move(onDevice), std::move(byWrite)});
  }
}

}  // namespace vordane
