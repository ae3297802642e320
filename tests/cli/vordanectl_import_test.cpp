// import-json writes only a spec file that the program opens again: what the loader would refuse (a file
// over the size cap, counts outside 0..20) is refused with the loader's message, and nothing is written.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "specset/spec_file.h"
#include "tests/cli/run_vordanectl.h"
#include "text/file_io.h"

namespace vordane::cli {
namespace {

using test::Bytes;
using test::Outcome;
using test::ReadBytes;
using test::RunVordanectl;
using test::WriteBytes;

const std::string kLoaderMessage = "予期しないファイル形式です。";

// A spec set whose models in use have no steps and comments of `commentBytes` bytes each.
SpecSet WithComments(int models, std::size_t commentBytes) {
  SpecSet set;
  set.modelCount = models;
  for (int m = 0; m < models; ++m) set.models[static_cast<std::size_t>(m)].comment.assign(commentBytes, 'x');
  return set;
}

// The file of one model without steps: the count, the model block and the comment after its 7-byte length.
constexpr std::size_t kOneModelBytesBesideTheComment = 4 + kModelBlockHeaderBytes + 7;

// The JSON form of WithComments(1, commentBytes), written out here: a JSON of 16 MiB is quicker so.
std::string OneModelJson(std::size_t commentBytes) {
  return R"({"modelCount": 1, "models": [{"name": "", "packCount": 0, "comment": ")" + std::string(commentBytes, 'x') +
         R"(", "steps": []}]})";
}

std::string WithTwentyOneSteps() {
  std::string steps = "0";
  for (int s = 1; s < 21; ++s) steps += ", 0";
  return R"({"modelCount": 1, "models": [{"name": "A", "packCount": 1, "comment": "", "steps": [)" + steps + "]}]}";
}

TEST(VordanectlImportJson, WritesOnlyWhatTheProgramOpens) {
  const std::size_t largestComment = static_cast<std::size_t>(kLargestSpecFile) - kOneModelBytesBesideTheComment;
  const SpecSet largest = WithComments(1, largestComment);
  struct Case {
    const char* what;
    std::string json;
    std::string refusal;  // a part of stderr; empty: the file is written and opens
  };
  const Case cases[] = {
      {"a file of exactly the largest size", OneModelJson(largestComment), ""},
      {"one byte more", OneModelJson(largestComment + 1),
       "set.json: " + kLoaderMessage + " (the spec file would hold 16777217 bytes, at most 16777216)"},
      {"21 models", R"({"modelCount": 21, "models": []})",
       "set.json: modelCount: " + kLoaderMessage + " (21 models, not from 0 to 20)"},
      {"a negative model count", R"({"modelCount": -1, "models": []})",
       "set.json: modelCount: " + kLoaderMessage + " (-1 models, not from 0 to 20)"},
      {"21 steps", WithTwentyOneSteps(),
       "set.json: models[0].steps: " + kLoaderMessage + " (21 steps, not from 0 to 20)"},
  };
  const QTemporaryDir dir;
  const QString json = dir.filePath(QStringLiteral("set.json"));
  const QString out = dir.filePath(QStringLiteral("out.vrx2022"));
  const Bytes before = {1, 0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(json, Bytes(c.json.begin(), c.json.end()));
    WriteBytes(out, before);
    const Outcome imported = RunVordanectl({QStringLiteral("import-json"), json, out});
    if (c.refusal.empty()) {
      EXPECT_EQ(imported.exitCode, 0) << imported.err;
      EXPECT_EQ(ReadBytes(out), StoreSpecFile(largest));
      // The program opens it: its listing is made from the loaded file.
      const Outcome listed = RunVordanectl({QStringLiteral("csv"), out, dir.filePath(QStringLiteral("out.csv"))});
      EXPECT_EQ(listed.exitCode, 0) << listed.err;
    } else {
      EXPECT_EQ(imported.exitCode, 1);
      EXPECT_NE(imported.err.find(c.refusal), std::string::npos) << imported.err;
      EXPECT_EQ(ReadBytes(out), before);
    }
  }
}

// The same file written by other means is refused by the loader with that very message.
TEST(VordanectlImportJson, TheLoaderRefusesTheFileImportRefusesToWrite) {
  const QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("large.vrx2022"));
  const std::size_t comment = static_cast<std::size_t>(kLargestSpecFile) - kOneModelBytesBesideTheComment + 1;
  WriteBytes(file, StoreSpecFile(WithComments(1, comment)));
  const Outcome shown = RunVordanectl({QStringLiteral("show"), file});
  EXPECT_EQ(shown.exitCode, 1);
  EXPECT_EQ(shown.err, "vordanectl: " + kLoaderMessage + "\n");
}

}  // namespace
}  // namespace vordane::cli
