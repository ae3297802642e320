/*
 * Finds bytes that a comparison of decoded models cannot show: an image is decoded, encoded again
 * and compared byte by byte with what came in. Neighbouring unequal bytes are gathered into runs,
 * and each run becomes one extra field on the slot's comparison.
 */
#include "device/image_differences.h"

#include <string>

#include "text/number_text.h"

namespace vordane {
namespace {

// The bytes first..last of `bytes` in hex: "0D F0 AD 0B".
std::string BytesText(const ModelRecord& bytes, std::size_t first, std::size_t last) {
  std::string text;
  for (std::size_t i = first; i <= last; ++i) text += FormatC(i == first ? "%02X" : " %02X", bytes[i]);
  return text;
}

}  // namespace

void AddImageOnlyDifferences(SpecComparison& comparison, const std::vector<ModelRecord>& images, bool deviceIsA) {
  for (ModelComparison& slot : comparison.models) {
    // A slot past the end of `images` would index out of range; one found on a single side keeps
    // its kind.
    if (slot.slot >= static_cast<int>(images.size()) || slot.kind == ModelComparison::Kind::OnlyInA ||
        slot.kind == ModelComparison::Kind::OnlyInB) {
      continue;
    }
    const ModelRecord& image = images[static_cast<std::size_t>(slot.slot)];
    ModelSpec decoded;
    DecodeModelRecord(image, decoded);
    // A step count of 25 decodes to 20, so byte 1056 is 19 hex in the image and 14 hex here.
    const ModelRecord written = EncodeModelRecord(decoded);
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < image.size(); ++i) {
      if (image[i] == written[i]) continue;
      // Both ends of a run are inclusive: unequal bytes 1064, 1065 and 1067 give (1064, 1065) and
      // (1067, 1067).
      if (!runs.empty() && runs.back().second + 1 == i) {
        runs.back().second = i;
      } else {
        runs.emplace_back(i, i);
      }
    }
    if (runs.empty()) continue;
    slot.kind = ModelComparison::Kind::Different;
    for (const auto& [first, last] : runs) {
      std::string onDevice = BytesText(image, first, last);
      std::string byWrite = BytesText(written, first, last);
      if (!deviceIsA) std::swap(onDevice, byWrite);
      const std::string field = first == last ? FormatC("機種の像のほかのバイト %zu", first)
                                              : FormatC("機種の像のほかのバイト %zu-%zu", first, last);
      slot.fields.push_back({-1, true, field, std::move(onDevice), std::move(byWrite)});
    }
  }
}

}  // namespace vordane
