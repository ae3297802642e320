// Runs the built vordanectl as a user or a script would and checks its output and exit codes.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/spec_json.h"
#include "cli/spec_listing.h"
#include "specset/spec_file.h"
#include "tests/cli/rich_spec_set.h"
#include "tests/cli/run_vordanectl.h"
#include "tests/specset/spec_fixtures.h"

namespace vordane::cli {
namespace {

using test::Bytes;
using test::Fixture;
using test::Outcome;
using test::ReadBytes;
using test::RunVordanectl;
using test::WriteBytes;

// Each test writes its inputs into the fixture's temporary directory, runs the built program
// through RunVordanectl and judges the Outcome it brings back: exit code, standard output and
// standard error, then the files on disk. Expected listings and JSON come from calling SpecListing
// and SpecSetToJson directly, so the program must print exactly what those functions return. Exit
// code 2 stands for wrong words on the command line, 1 for a file that is refused and 0 for
// success. googletest builds a new fixture for each test, so equal file names in two tests never
// meet.
class Vordanectl : public ::testing::Test {
 protected:
  QString Temp(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  QTemporaryDir dir_;
};

// One table drives all the failures. The input files are made first because the rows hold their
// full paths, and the checks on leftover files come last because they speak for the whole table.
TEST_F(Vordanectl, ExitCodesAndMessages) {
  const QString worked = Fixture("worked_example.vrx2022");
  const Bytes full = test::WorkedExampleBytes();
  // Only the first 50 bytes are kept, so the worked example has to stay at least that long for
  // this iterator range to be valid.
  WriteBytes(Temp("truncated.vrx2022"), Bytes(full.begin(), full.begin() + 50));
  WriteBytes(Temp("bad.json"), Bytes{'{', '}'});
  // No process holds the other end of this FIFO. A plain blocking open of it would wait for a
  // partner, and the test would hang instead of failing.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Temp("pipe")).constData(), 0666), 0);
  struct Case {
    QStringList args;
    int exitCode;
    std::string err;  // a part of stderr
  };
  // Rows with code 2 fail on the words alone, rows with code 1 on a file. An expected text ending
  // in a line break also pins that nothing follows the message on its line.
  const Case cases[] = {
      {{}, 2, "usage: vordanectl [--version] <command>"},
      {{QStringLiteral("frobnicate")}, 2, "usage: vordanectl [--version] <command>"},
      {{QStringLiteral("show")}, 2, "usage: vordanectl show FILE.vrx2022\n"},
      {{QStringLiteral("show"), worked, worked}, 2, "usage: vordanectl show FILE.vrx2022\n"},
      // An option is named before a word too many: these commands take none.
      {{QStringLiteral("show"), QStringLiteral("--bogus"), worked},
       2,
       "vordanectl show: --bogus is wrong here; usage: vordanectl show FILE.vrx2022\n"},
      {{QStringLiteral("--demo"), QStringLiteral("show"), worked},
       2,
       "vordanectl show: --demo is wrong here; usage: vordanectl show FILE.vrx2022\n"},
      {{QStringLiteral("--port"), QStringLiteral("/x"), QStringLiteral("csv"), worked, Temp("o.csv")},
       2,
       "vordanectl csv: --port is wrong here; usage: vordanectl csv FILE.vrx2022 OUT.csv\n"},
      {{QStringLiteral("export-json")}, 2, "usage: vordanectl export-json FILE.vrx2022 [OUT.json]\n"},
      {{QStringLiteral("import-json"), worked}, 2, "usage: vordanectl import-json FILE.json OUT.vrx2022\n"},
      {{QStringLiteral("csv"), worked}, 2, "usage: vordanectl csv FILE.vrx2022 OUT.csv\n"},
      {{QStringLiteral("sheet"), worked}, 2, "usage: vordanectl sheet FILE.vrx2022 OUT.pdf\n"},
      // An empty word names no file.
      {{QStringLiteral("sheet"), worked, QString()}, 2, "usage: vordanectl sheet FILE.vrx2022 OUT.pdf\n"},
      {{QStringLiteral("sheet"), QString(), Temp("out.pdf")}, 2, "usage: vordanectl sheet FILE.vrx2022 OUT.pdf\n"},
      {{QStringLiteral("csv"), worked, QString()}, 2, "usage: vordanectl csv FILE.vrx2022 OUT.csv\n"},
      {{QStringLiteral("show"), QString()}, 2, "usage: vordanectl show FILE.vrx2022\n"},
      {{QStringLiteral("show"), Temp("missing.vrx2022")}, 1, "missing.vrx2022 が見つかりませんでした。\n"},
      {{QStringLiteral("show"), Temp("truncated.vrx2022")}, 1, "予期しないファイル形式です。\n"},
      {{QStringLiteral("csv"), worked, Temp("no/such/folder/out.csv")}, 1, "out.csv が見つかりませんでした。\n"},
      {{QStringLiteral("sheet"), Temp("missing.vrx2022"), Temp("out.pdf")},
       1,
       "missing.vrx2022 が見つかりませんでした。\n"},
      {{QStringLiteral("sheet"), worked, Temp("no/such/folder/out.pdf")}, 1, "out.pdf が見つかりませんでした。\n"},
      {{QStringLiteral("import-json"), Temp("bad.json"), Temp("out.vrx2022")}, 1, "bad.json: modelCount: is missing\n"},
      // Neither waits for a writer nor reads without end; nor is a FIFO written as the output.
      {{QStringLiteral("show"), Temp("pipe")}, 1, "pipe へのアクセスは拒否されました。\n"},
      {{QStringLiteral("import-json"), Temp("pipe"), Temp("out.vrx2022")}, 1, "pipe へのアクセスは拒否されました。\n"},
      {{QStringLiteral("show"), QStringLiteral("/dev/zero")}, 1, "/dev/zero へのアクセスは拒否されました。\n"},
      {{QStringLiteral("csv"), worked, Temp("pipe")}, 1, "pipe は通常のファイルではないため、書き込めません。\n"},
      {{QStringLiteral("sheet"), worked, Temp("pipe")}, 1, "pipe は通常のファイルではないため、書き込めません。\n"},
      {{QStringLiteral("sheet"), worked, QStringLiteral("/dev/full")},
       1,
       "/dev/full は通常のファイルではないため、書き込めません。\n"},
      {{QStringLiteral("sheet"), worked, QStringLiteral("/dev/null")},
       1,
       "/dev/null は通常のファイルではないため、書き込めません。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = RunVordanectl(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // A search rather than a comparison, since the rows give only a part of the message: file rows
    // leave out the temporary directory, which differs from run to run.
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    // Standard output stays empty on every failure, so a script that reads it never takes an error
    // text for data.
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(QFile::exists(Temp("out.vrx2022")));  // a refused import writes nothing
  // Two rows name this output, one with an empty input word and one with a missing input file.
  // Neither may create it.
  EXPECT_FALSE(QFile::exists(Temp("out.pdf")));
}

// --help, alone or with a command (before it or after), is the usage on standard output and success.
TEST_F(Vordanectl, HelpIsTheUsageOnStandardOutput) {
  const Outcome all = RunVordanectl({QStringLiteral("--help")});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(all.err, "");
  const std::string head =
      "usage: vordanectl [--version] <command> [arguments]\noptions may also stand before the command\ncommands:\n";
  // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
  // entries are then read from the first byte after the head.
  ASSERT_EQ(all.out.rfind(head, 0), 0u) << all.out;
  // Each command's entry: "  NAME USAGE", a usage of several lines going on indented further.
  std::vector<std::string> entries;
  std::size_t start = head.size();
  while (start < all.out.size()) {
    // end stands one past the line break, so every stored line keeps its own and the entry can be
    // compared byte for byte further down.
    const std::size_t end = all.out.find('\n', start) + 1;
    const std::string line = all.out.substr(start, end - start);
    // An entry is indented by two spaces, a continuation by at least three. A continuation is
    // joined to the last entry with its indentation untouched.
    if (line.rfind("   ", 0) == 0 && !entries.empty()) {
      entries.back() += line;
    } else {
      // Only the two leading spaces go: "  show FILE.vrx2022" becomes "show FILE.vrx2022", which
      // begins with the command's name.
      entries.push_back(line.substr(2));
    }
    start = end;
  }
  // Without a lower bound, a listing that was split wrongly into few or no entries would let the
  // loop below pass with nothing tested.
  ASSERT_GE(entries.size(), 15u);
  for (const std::string& entry : entries) {
    const QString name = QString::fromStdString(entry.substr(0, entry.find(' ')));
    // The third form puts an option before --help that not every command takes: csv refuses --port
    // in the table of failures. Help still has to win over that refusal.
    for (const QStringList& args :
         {QStringList{name, QStringLiteral("--help")}, QStringList{QStringLiteral("--help"), name},
          QStringList{name, QStringLiteral("--port"), QStringLiteral("p"), QStringLiteral("--help")}}) {
      SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
      const Outcome run = RunVordanectl(args);
      EXPECT_EQ(run.exitCode, 0);
      // The entry from the full listing must equal the command's own usage, including the
      // indentation of continuation lines, so the two texts cannot drift apart.
      EXPECT_EQ(run.out, "usage: vordanectl " + entry);
      EXPECT_EQ(run.err, "");
    }
  }
}

// An output that is the input file itself, by its name, a link or a hard link, would replace the file
// with what was made of it.
TEST_F(Vordanectl, AnOutputThatIsTheInputFileIsRefused) {
  const Bytes spec = test::WorkedExampleBytes();
  const QString file = Temp("models.vrx2022");
  const QString json = Temp("models.json");
  WriteBytes(file, spec);
  // The JSON file has to exist before the loop, as the last row uses it for both input and output.
  ASSERT_EQ(RunVordanectl({QStringLiteral("export-json"), file, json}).exitCode, 0);
  const Bytes jsonBytes = ReadBytes(json);
  ASSERT_TRUE(QFile::link(file, Temp("link.vrx2022")));
  // A hard link has a path of its own and nothing to resolve, so comparing names or resolved links
  // cannot find it. Only the identity of the file itself shows that both names lead to the same
  // bytes.
  ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(Temp("hard.vrx2022")).constData()), 0);
  const struct {
    QStringList args;
    QString output;
  } cases[] = {
      {{QStringLiteral("sheet"), file, file}, file},
      {{QStringLiteral("sheet"), file, Temp("link.vrx2022")}, Temp("link.vrx2022")},
      {{QStringLiteral("sheet"), file, Temp("hard.vrx2022")}, Temp("hard.vrx2022")},
      {{QStringLiteral("sheet"), Temp("link.vrx2022"), file}, file},
      {{QStringLiteral("csv"), file, file}, file},
      {{QStringLiteral("export-json"), file, Temp("hard.vrx2022")}, Temp("hard.vrx2022")},
      {{QStringLiteral("import-json"), json, json}, json},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = RunVordanectl(c.args);
    EXPECT_EQ(run.exitCode, 1);
    // The message names the output first and the input second, each as it was typed. For the row
    // that reads link.vrx2022 and writes models.vrx2022, the link's name stands in the second
    // place.
    const std::string message = "vordanectl: " + c.output.toStdString() + " は読み込むファイル " +
                                c.args[1].toStdString() + " と同じファイルのため、書き込めません。\n";
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // Checked after each row, so a file that was overwritten is reported under the command that
    // did it.
    EXPECT_EQ(ReadBytes(file), spec);
    EXPECT_EQ(ReadBytes(json), jsonBytes);
  }
  // The four are models.vrx2022, models.json, the symbolic link and the hard link.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::System).size(), 4) << "no file left behind";
}

// Lost comments are a warning and not a failure: the exit code is 0, the listing is complete apart
// from the comment, and the warning goes to standard error, where it cannot mix with the listing.
TEST_F(Vordanectl, FileCommandsSayWhenTheCommentsCouldNotBeRead) {
  Bytes file = test::WorkedExampleBytes();
  file.pop_back();  // the comment "x" loses its text byte
  WriteBytes(Temp("cut.vrx2022"), file);
  SpecSet expected = test::WorkedExampleSet();
  expected.models[0].comment.clear();
  const Outcome show = RunVordanectl({QStringLiteral("show"), Temp("cut.vrx2022")});
  EXPECT_EQ(show.exitCode, 0);
  EXPECT_EQ(show.out, SpecListing(expected));
  // The whole of standard error is compared, so a second message would fail here too.
  EXPECT_EQ(show.err, "vordanectl: コメントを読み込めませんでした。保存するとコメントは空になります。\n");
}

// With no output name, export-json writes to standard output. Both texts are compared whole, so a
// stray line around the data would show.
TEST_F(Vordanectl, ShowAndExportToStandardOutput) {
  const SpecSet worked = test::WorkedExampleSet();
  const Outcome show = RunVordanectl({QStringLiteral("show"), Fixture("worked_example.vrx2022")});
  EXPECT_EQ(show.exitCode, 0);
  EXPECT_EQ(show.out, SpecListing(worked));
  const Outcome json = RunVordanectl({QStringLiteral("export-json"), Fixture("worked_example.vrx2022")});
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.out, SpecSetToJson(worked));
}

// The same two output names serve all three rounds, so the second and third also write over files
// that already exist.
TEST_F(Vordanectl, JsonRoundTripGivesTheSameBytes) {
  WriteBytes(Temp("rich.vrx2022"), StoreSpecFile(test::RichSpecSet()));
  for (const QString& file :
       {Fixture("worked_example.vrx2022"), Fixture("twenty_empty.vrx2022"), Temp("rich.vrx2022")}) {
    SCOPED_TRACE(file.toStdString());
    const QString json = Temp("set.json");
    const QString back = Temp("back.vrx2022");
    ASSERT_EQ(RunVordanectl({QStringLiteral("export-json"), file, json}).exitCode, 0);
    const Outcome import = RunVordanectl({QStringLiteral("import-json"), json, back});
    ASSERT_EQ(import.exitCode, 0) << import.err;
    // Bytes are compared and not decoded models, so anything the JSON failed to carry shows up
    // even where two models would compare equal.
    EXPECT_EQ(ReadBytes(back), ReadBytes(file));
  }
}

TEST_F(Vordanectl, CsvListing) {
  const QString csv = Temp("out.csv");
  ASSERT_EQ(RunVordanectl({QStringLiteral("csv"), Fixture("worked_example.vrx2022"), csv}).exitCode, 0);
  // The whole file is these eight bytes: no header line, no byte order mark, no quotes around
  // plain text, and CR LF at the end of the row.
  EXPECT_EQ(ReadBytes(csv), (Bytes{'1', ',', 'A', 'B', ',', 'x', '\r', '\n'}));
}

}  // namespace
}  // namespace vordane::cli
