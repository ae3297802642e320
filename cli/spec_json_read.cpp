// Reading the JSON form of the spec set, refusing anything outside the ranges of the spec set.
#include "cli/spec_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "cli/hex_text.h"
#include "text/file_io.h"
#include "text/number_text.h"
#include "text/shift_jis.h"

namespace vordane::cli {
namespace {

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Carries the first refusal out of the nested readers; caught in SpecSetFromJson only.
struct Refusal {
  std::string message;
};

// Does not return, so code after a failed check can rely on the tested condition: ReadFloat
// dereferences `number` straight after its test.
[[noreturn]] void Refuse(const std::string& path, const std::string& what) { throw Refusal{path + ": " + what}; }

// The top object has an empty path, so its members get no leading dot: "" and "models" give
// "models", while "models[2]" and "name" give "models[2].name".
std::string MemberPath(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// The index counts from 0, so "models[2]" in a message is what SpecListing prints as "model 3".
std::string ElementPath(const std::string& path, qsizetype index) { return path + "[" + std::to_string(index) + "]"; }

QJsonObject ReadObject(const QJsonValue& value, const std::string& path,
                       std::initializer_list<std::string_view> knownKeys) {
  if (!value.isObject()) Refuse(path.empty() ? "JSON" : path, "must be an object");
  const QJsonObject object = value.toObject();
  for (const QString& key : object.keys()) {
    const std::string name = key.toStdString();
    // Unknown keys are refused so that a misspelt optional one, such as "nametail", is reported
    // instead of being dropped without notice. Missing keys are not noticed here; Member() reports
    // those.
    if (std::find(knownKeys.begin(), knownKeys.end(), name) == knownKeys.end()) {
      Refuse(MemberPath(path, name), "is not a field of this form");
    }
  }
  return object;
}

QJsonValue Member(const QJsonObject& object, const std::string& path, std::string_view key) {
  const QJsonValue value = object.value(QLatin1StringView(key.data(), static_cast<qsizetype>(key.size())));
  // A key with the JSON value null is not undefined. It passes here and is refused by the type
  // check of the reader that gets it.
  if (value.isUndefined()) Refuse(MemberPath(path, key), "is missing");
  return value;
}

QJsonArray ReadArray(const QJsonValue& value, const std::string& path) {
  if (!value.isArray()) Refuse(path, "must be an array");
  return value.toArray();
}

std::int32_t ReadInt(const QJsonValue& value, const std::string& path) {
  const double number = value.toDouble();
  if (!value.isDouble() || number != std::trunc(number) || number < kInt32Min || number > kInt32Max) {
    Refuse(path, "must be an integer from " + std::to_string(kInt32Min) + " to " + std::to_string(kInt32Max));
  }
  return static_cast<std::int32_t>(number);
}

// A count the spec file holds: one outside 0..`most` makes the file one that the program refuses to open,
// so it is refused here with the message the program gives then.
[[noreturn]] void RefuseCount(const std::string& path, const std::string& count, int most) {
  Refuse(path,
         UnexpectedFormatMessage().toStdString() + " (" + count + ", not from 0 to " + std::to_string(most) + ")");
}

// A number, or the string "0x" and 8 hex digits giving the IEEE bits.
float ReadFloat(const QJsonValue& value, const std::string& path) {
  if (value.isString()) {
    const std::string text = value.toString().toStdString();
    std::uint32_t bits = 0;
    // Keeps the pointer within the text when the string is shorter than the prefix; such a string
    // is refused below by its length.
    const char* digits = text.data() + std::min<std::size_t>(text.size(), 2);
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(digits, end, bits, 16);
    // from_chars takes no "0x" prefix and stops at the first character that is no hex digit. A
    // length of 10 together with parsing up to `end` therefore demands exactly eight digits:
    // "0x80000000" is negative zero, while "0x8000000g" is refused.
    if (text.size() != 10 || text.compare(0, 2, "0x") != 0 || parsed.ec != std::errc() || parsed.ptr != end) {
      Refuse(path, "must be a number, or \"0x\" and the 8 hex digits of a float's bits");
    }
    return std::bit_cast<float>(bits);
  }
  if (!value.isDouble()) Refuse(path, "must be a number");
  const std::optional<float> number = NearestFloat(value.toDouble());
  if (!number) Refuse(path, "lies beyond the range of a single-precision float");
  return *number;
}

// Flags are 0 or 1 as the editor sets them; any other byte a file holds is kept as it is.
template <std::size_t N>
std::array<std::uint8_t, N> ReadFlags(const QJsonValue& value, const std::string& path) {
  const std::string rule = "must be an array of " + std::to_string(N) + " flags, each a byte from 0 to 255";
  // The size must match exactly, because the loop below reads N elements and the form has no
  // default for a missing flag.
  if (!value.isArray() || value.toArray().size() != static_cast<qsizetype>(N)) Refuse(path, rule);
  const QJsonArray array = value.toArray();
  std::array<std::uint8_t, N> flags{};
  for (std::size_t i = 0; i < N; ++i) {
    const QJsonValue flag = array.at(static_cast<qsizetype>(i));
    const double number = flag.toDouble();
    // A bad element is reported under the path of the whole array, without its index.
    if (!flag.isDouble() || number != std::trunc(number) || number < 0 || number > 255) Refuse(path, rule);
    flags[i] = static_cast<std::uint8_t>(number);
  }
  return flags;
}

std::string ReadHex(const QJsonValue& value, const std::string& path) {
  // A value that is no string ends as nullopt too, so it gets the same refusal as malformed hex.
  const std::optional<std::string> bytes =
      value.isString() ? BytesFromHex(value.toString().toStdString()) : std::nullopt;
  if (!bytes) Refuse(path, "must be a string of hex digits, two a byte");
  return *bytes;
}

// The Shift_JIS bytes of a name or comment: the "<key>Bytes" field while the text still reads as those
// bytes, otherwise the text encoded.
std::string ReadText(const QJsonObject& object, const std::string& path, std::string_view key) {
  const std::string textPath = MemberPath(path, key);
  // The text is required even when the bytes field is present, because the bytes are checked
  // against it.
  const QJsonValue textValue = Member(object, path, key);
  if (!textValue.isString()) Refuse(textPath, "must be a string");
  const QString text = textValue.toString();

  const std::string bytesKey = std::string(key) + "Bytes";
  if (object.contains(QLatin1StringView(bytesKey.data(), static_cast<qsizetype>(bytesKey.size())))) {
    const std::string bytesPath = MemberPath(path, bytesKey);
    std::string bytes = ReadHex(Member(object, path, bytesKey), bytesPath);
    // A stale bytes field is refused, not ignored: if "name" is changed from "A" to "B" while
    // "nameBytes" stays "41", the bytes still read as "A" and the form is rejected.
    if (FromShiftJis(bytes) != text) {
      Refuse(bytesPath, "does not read as " + textPath + " (remove it after changing the text)");
    }
    return bytes;
  }
  QString refused;
  std::optional<std::string> bytes = ToShiftJis(text, &refused);
  if (!bytes) Refuse(textPath, "\"" + refused.toStdString() + "\" has no Shift_JIS form");
  return std::move(*bytes);
}

// A name of 16 bytes fills the field with no NUL, as a file may hold it; a shorter one is followed by
// its NUL and the "nameTail" bytes.
void ReadName(const QJsonObject& object, const std::string& path, ModelSpec& model) {
  const std::string text = ReadText(object, path, "name");
  // The messages name the field that the bytes were taken from, which is the one to edit.
  const std::string namePath = MemberPath(path, object.contains(QLatin1StringView("nameBytes")) ? "nameBytes" : "name");
  // The limit counts encoded bytes, not characters: eight two-byte characters fill the field, nine
  // need 18 bytes and are refused.
  if (text.size() > kModelNameBytes) {
    Refuse(namePath, "holds " + std::to_string(text.size()) + " bytes in Shift_JIS, at most 16 fit");
  }
  // A NUL inside the name would be taken for its end when the field is read, and the rest would
  // turn into tail bytes.
  if (text.find('\0') != std::string::npos) Refuse(namePath, "must not hold a NUL character");

  std::string field = text;
  if (text.size() < kModelNameBytes) field += '\0';
  // Whatever the name leaves free is zero unless "nameTail" replaces it. For "AB" the field holds
  // 3 bytes with its NUL, and the tail has 13.
  std::string tail(kModelNameBytes - field.size(), '\0');
  if (object.contains(QLatin1StringView("nameTail"))) {
    const std::string tailPath = MemberPath(path, "nameTail");
    const std::string bytes = ReadHex(object.value(QLatin1StringView("nameTail")), tailPath);
    if (tail.empty()) Refuse(tailPath, "cannot follow a name of 16 bytes, which has no NUL");
    // The sizes must agree so that `field` comes to exactly kModelNameBytes; the copy into
    // `model.name` below does no bounds check of its own.
    if (bytes.size() != tail.size()) {
      Refuse(tailPath, "must hold the " + std::to_string(tail.size()) + " bytes after the name's NUL");
    }
    tail = bytes;
  }
  field += tail;
  std::copy(field.begin(), field.end(), model.name.begin());
}

StepSpec ReadStep(const QJsonValue& value, const std::string& path) {
  const QJsonObject object = ReadObject(value, path,
                                        {"method", "powerSupply", "delayMs", "currentLow", "currentHigh", "voltageLow",
                                         "voltageHigh", "powerOutputs", "switchInputs", "ledOutputs"});
  const auto member = [&](std::string_view key) { return Member(object, path, key); };
  const auto at = [&](std::string_view key) { return MemberPath(path, key); };
  // The fields are read one after another and the first bad one throws, so a form with several
  // errors reports one at a time, in this order.
  StepSpec step;
  step.method = ReadInt(member("method"), at("method"));  // a code the editor does not know is kept
  step.powerSupply = ReadInt(member("powerSupply"), at("powerSupply"));
  step.delayMs = ReadInt(member("delayMs"), at("delayMs"));
  step.currentLow = ReadFloat(member("currentLow"), at("currentLow"));
  step.currentHigh = ReadFloat(member("currentHigh"), at("currentHigh"));
  step.voltageLow = ReadFloat(member("voltageLow"), at("voltageLow"));
  step.voltageHigh = ReadFloat(member("voltageHigh"), at("voltageHigh"));
  step.powerOutputs = ReadFlags<3>(member("powerOutputs"), at("powerOutputs"));
  step.switchInputs = ReadFlags<9>(member("switchInputs"), at("switchInputs"));
  step.ledOutputs = ReadFlags<9>(member("ledOutputs"), at("ledOutputs"));
  return step;
}

// Fills `model` in place. Step slots past the number of steps given are not touched and keep the
// values they had.
void ReadModel(const QJsonValue& value, const std::string& path, ModelSpec& model) {
  const QJsonObject object =
      ReadObject(value, path, {"name", "nameBytes", "nameTail", "packCount", "comment", "commentBytes", "steps"});
  ReadName(object, path, model);
  model.packCount = ReadInt(Member(object, path, "packCount"), MemberPath(path, "packCount"));
  model.comment = ReadText(object, path, "comment");

  const std::string stepsPath = MemberPath(path, "steps");
  const QJsonArray steps = ReadArray(Member(object, path, "steps"), stepsPath);
  // Has to come before the loop, which writes into the fixed step slots by index, and before the
  // count is narrowed to int32.
  if (steps.size() > kMaxSteps) RefuseCount(stepsPath, std::to_string(steps.size()) + " steps", kMaxSteps);
  model.stepCount = static_cast<std::int32_t>(steps.size());
  for (qsizetype s = 0; s < steps.size(); ++s) {
    model.steps[static_cast<std::size_t>(s)] = ReadStep(steps.at(s), ElementPath(stepsPath, s));
  }
}

SpecSet ReadSpecSet(const QJsonValue& value) {
  const QJsonObject object = ReadObject(value, "", {"modelCount", "models"});
  SpecSet set;
  // The count is stored first and then checked, against its range and against the array's length.
  // Once both checks have passed, `m` below stays under kMaxModels.
  set.modelCount = ReadInt(Member(object, "", "modelCount"), "modelCount");
  if (set.modelCount < 0 || set.modelCount > kMaxModels) {
    RefuseCount("modelCount", std::to_string(set.modelCount) + " models", kMaxModels);
  }
  const QJsonArray models = ReadArray(Member(object, "", "models"), "models");
  // A form that says 3 but lists two models is refused with "models: holds 2 models, modelCount
  // says 3".
  if (models.size() != set.modelCount) {
    Refuse("models",
           "holds " + std::to_string(models.size()) + " models, modelCount says " + std::to_string(set.modelCount));
  }
  for (qsizetype m = 0; m < models.size(); ++m) {
    ReadModel(models.at(m), ElementPath("models", m), set.models[static_cast<std::size_t>(m)]);
  }
  return set;
}

}  // namespace

// `error` is written on failure and left as it was on success, so the returned optional is what
// tells the two apart.
std::optional<SpecSet> SpecSetFromJson(const QByteArray& json, std::string& error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    error =
        "not valid JSON at offset " + std::to_string(parseError.offset) + ": " + parseError.errorString().toStdString();
    return std::nullopt;
  }
  try {
    // A document that is no object goes on as an array, so that ReadObject refuses it with "JSON:
    // must be an object", like any other wrong type.
    return ReadSpecSet(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
  } catch (const Refusal& refusal) {
    error = refusal.message;
    return std::nullopt;
  }
}

}  // namespace vordane::cli
