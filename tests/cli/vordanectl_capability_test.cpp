// vordanectl archive capability and archive limits over the fixture whose statistics are worked out by
// hand: the table as CSV and as JSON, worst Cpk first, its filters, and the limits in use held against
// an approved spec file, with the exit code that says whether any differ.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include "archive/archive.h"
#include "tests/archive/capability_fixture.h"
#include "tests/cli/run_vordanectl.h"

namespace vordane::cli {
namespace {

using test::Outcome;

// Each test gets a fresh temporary directory holding its own SQLite archive, so a test may rewrite
// stored rows without touching the others. The commands work on that file through the URL alone.
class VordanectlCapability : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    // The archive object is local to SetUp and is gone before a test starts a command on the same
    // file. A failed assertion here is fatal, and the test body is then not run.
    const std::unique_ptr<Archive> archive = Archive::Open(url_, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    for (const test::DeviceRecord& entry : test::CapabilityFixture()) {
      ASSERT_TRUE(archive->Store(entry.device, std::span<const LogRecord>(&entry.record, 1)).ok);
    }
  }

  // The caller passes the subcommand first and then its options. The archive URL is appended last,
  // so no case can run against another archive.
  Outcome Run(QStringList args) const {
    return test::RunVordanectl(QStringList{QStringLiteral("archive")} + args +
                               QStringList{QStringLiteral("--archive"), url_});
  }

  // Skipping empty parts drops the piece after the final newline, so the size is the header plus
  // the rows.
  static QStringList Lines(const Outcome& run) {
    return QString::fromStdString(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // The path is the same on every call within a test. The check is an EXPECT because gtest's fatal
  // assertions need a function that returns void.
  QString SpecFile(std::array<float, 2> ledACurrent) const {
    const QString path = dir_.filePath(QStringLiteral("approved.vrx2022"));
    EXPECT_TRUE(test::WriteApprovedSpec(path, ledACurrent));
    return path;
  }

  // Must stay declared before url_, whose initializer calls filePath on it; members are
  // initialized in declaration order.
  QTemporaryDir dir_;
  const QString url_ = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("archive.sqlite"));
};

TEST_F(VordanectlCapability, TheTableAsCsvListsTheWorstCpkFirst) {
  const Outcome run = Run({QStringLiteral("capability")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const QStringList lines = Lines(run);
  // The header and eight rows. Readings of one quantity taken under different limits form separate
  // rows, which is why LED-A's step 2 current appears twice.
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[0], QStringLiteral("slot,model,step,quantity,low,high,first_date,last_date,n,mean,sd,min,max,"
                                     "outside,cp,cpk,cpk_ok,not_finite"));
  const QStringList worst = lines[1].split(QLatin1Char(','));
  ASSERT_EQ(worst.size(), 18);
  // The first nine fields are compared as text, the eight computed ones below as numbers within a
  // tolerance.
  EXPECT_EQ(worst.mid(0, 9).join(QLatin1Char(',')), QStringLiteral("1,LED-A,2,current,10,20,2023-04-01,2023-04-02,5"));
  // Worked from limits 10 to 20 and figures that fit the readings 12, 14, 16, 18, 22: mean 82/5 =
  // 16.4, sample variance 59.2/4 = 14.8, one of five outside = 0.2. Cpk takes the nearer limit, 20
  // - 16.4 = 3.6. The last value fits the four readings within limits: mean 15, variance 20/3, and
  // 5 to either limit.
  const double expected[] = {16.4,
                             std::sqrt(14.8),
                             12,
                             22,
                             0.2,
                             5 / (3 * std::sqrt(14.8)),
                             3.6 / (3 * std::sqrt(14.8)),
                             5 / (3 * std::sqrt(20.0 / 3))};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(worst[9 + i].toDouble(), expected[i], 1e-12) << i;
  EXPECT_EQ(worst[17], QStringLiteral("0"));
  // 0.33, then 1.67; those without a Cpk after them, figures that are none left empty.
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1,LED-A,2,voltage,2,3,2023-04-01,2023-05-01,8,2.625,")));
  // Mean 17 lies 5 from both limits, so with sd 1 Cpk is 5/3. The count of 3 and the mean leave
  // out the reading that is not finite, which shows up only in the last column.
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("1,LED-A,2,current,12,22,2023-04-30,2023-05-01,3,17,1,16,18,0,")));
  EXPECT_TRUE(lines[3].endsWith(QStringLiteral(",1")));  // the NaN reading
  // A single reading has no sample deviation, so sd, cp, cpk and cpk_ok are empty, while the
  // outside share is still given: 5 is below 10, hence 1.
  EXPECT_EQ(lines[5], QStringLiteral("2,LED-B,2,current,10,20,2023-05-01,2023-05-01,1,5,,5,5,1,,,,0"));
  // A NaN limit is not counted as violated: 15 is under the upper limit of 20, so the outside
  // share is 0.
  EXPECT_EQ(lines[6], QStringLiteral("2,LED-B,2,current,nan,20,2023-05-02,2023-05-02,1,15,,15,15,0,,,,0"));
}

TEST_F(VordanectlCapability, TheTableAsJsonAndItsFilters) {
  const Outcome run = Run({QStringLiteral("capability"), QStringLiteral("--json")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out;
  const QJsonArray rows = json.object().value(QStringLiteral("rows")).toArray();
  ASSERT_EQ(rows.size(), 8);
  const QJsonObject worst = rows[0].toObject();
  EXPECT_EQ(worst.value(QStringLiteral("model")).toString(), QStringLiteral("LED-A"));
  EXPECT_EQ(worst.value(QStringLiteral("step")).toInt(), 2);
  EXPECT_EQ(worst.value(QStringLiteral("quantity")).toString(), QStringLiteral("current"));
  EXPECT_EQ(worst.value(QStringLiteral("low")).toDouble(), 10.0);
  EXPECT_EQ(worst.value(QStringLiteral("n")).toInt(), 5);
  EXPECT_NEAR(worst.value(QStringLiteral("cpk")).toDouble(), 3.6 / (3 * std::sqrt(14.8)), 1e-12);
  // A NaN limit as its bits; figures that are none as null.
  const QJsonObject unbounded = rows[5].toObject();
  // JSON has no NaN number, so the limit arrives as a string. This is the row the CSV test reads
  // at index 6, one lower here because there is no header.
  EXPECT_EQ(unbounded.value(QStringLiteral("low")).toString(), QStringLiteral("0x7FC00000"));
  // isNull is false for a missing key, which Qt reports as undefined, so the key itself has to be
  // present.
  EXPECT_TRUE(unbounded.value(QStringLiteral("sd")).isNull());
  EXPECT_TRUE(unbounded.value(QStringLiteral("cpk")).isNull());

  const Outcome device = Run({QStringLiteral("capability"), QStringLiteral("--device"), QStringLiteral("DEVICE-B")});
  ASSERT_EQ(device.exitCode, 0) << device.err;
  const QStringList deviceLines = Lines(device);
  ASSERT_EQ(deviceLines.size(), 5);
  for (const QString& line : deviceLines.mid(1))
    EXPECT_TRUE(line.startsWith(QStringLiteral("2,LED-B,"))) << line.toStdString();
  const Outcome may = Run({QStringLiteral("capability"), QStringLiteral("--from"), QStringLiteral("2023-05-01"),
                           QStringLiteral("--model"), QStringLiteral("1:LED-A")});
  ASSERT_EQ(may.exitCode, 0) << may.err;
  const QStringList mayLines = Lines(may);
  ASSERT_EQ(mayLines.size(), 4);
  // The period narrows the readings within a row and does not just drop rows: this one had 8
  // readings from 2023-04-01 and now has 2, with its first date moved.
  EXPECT_TRUE(mayLines[1].startsWith(QStringLiteral("1,LED-A,2,voltage,2,3,2023-05-01,2023-05-01,2,2.625,")))
      << mayLines[1].toStdString();
  // Exit code 2 answers a wrong command line, here an option that belongs to limits.
  EXPECT_EQ(Run({QStringLiteral("capability"), QStringLiteral("--spec"), QStringLiteral("x")}).exitCode, 2);
}

TEST_F(VordanectlCapability, LimitsInUseAreHeldAgainstTheApprovedSpecFile) {
  // LED-A's second current limits are the approved ones; its first are not, nor is LED-B's NaN lower
  // limit, and LED-B's spec has no step 4.
  Outcome run = Run({QStringLiteral("limits"), QStringLiteral("--spec"), SpecFile({12.0f, 22.0f})});
  // Code 4 means the command ran and found differences, so stderr stays empty. It is distinct from
  // 2 for usage and 1 for a file that cannot be read.
  EXPECT_EQ(run.exitCode, 4) << run.err;
  EXPECT_EQ(run.err, "");
  // Compared whole, so row order and number format count too. LED-A's 12 to 22 row is absent
  // because it agrees with the spec. Step 4 is listed with both approved columns empty.
  EXPECT_EQ(run.out,
            "device,slot,model,step,quantity,low,high,approved_low,approved_high,first_date,last_date,records\n"
            "DEVICE-A,1,LED-A,2,current,10,20,12,22,2023-04-01,2023-04-02,5\n"
            "DEVICE-B,2,LED-B,2,current,nan,20,10,20,2023-05-02,2023-05-02,1\n"
            "DEVICE-B,2,LED-B,4,current,0,0,,,2023-05-01,2023-05-02,2\n"
            "DEVICE-B,2,LED-B,4,voltage,1,2,,,2023-05-01,2023-05-02,2\n");
  // Only the device and the period asked for.
  run = Run({QStringLiteral("limits"), QStringLiteral("--spec"), SpecFile({12.0f, 22.0f}), QStringLiteral("--device"),
             QStringLiteral("DEVICE-A"), QStringLiteral("--from"), QStringLiteral("2023-04-30")});
  // From 2023-04-30 on, DEVICE-A used only the approved 12 to 22 for this current, so the header
  // stands alone and the code is 0.
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out,
            "device,slot,model,step,quantity,low,high,approved_low,approved_high,first_date,last_date,records\n");
  EXPECT_EQ(Run({QStringLiteral("limits")}).exitCode, 2);
  const Outcome missing =
      Run({QStringLiteral("limits"), QStringLiteral("--spec"), dir_.filePath(QStringLiteral("none.vrx2022"))});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err, "");
}

// Names from the archive reach the terminal with their control characters and bidirectional controls
// as bytes (\xNN, in JSON \uXXXX), in every output that prints one: a name another program wrote into
// the archive can neither retitle the terminal nor show what follows it in another order.
TEST_F(VordanectlCapability, EveryOutputShowsTheControlsOfNamesAsBytes) {
  const QString model = QStringLiteral("LED\x1B[31mB\x07\x7F\r\n");
  // U+202E overrides text direction, U+2066 and U+2069 open and close an isolate, and U+0085 is a
  // C1 control. The final B is a separate literal, since directly after a hex escape it would be
  // read as another digit.
  const QString device = QString(QChar(0x202E)) + QString(QChar(0x2066)) + QStringLiteral("\x1B]0;t\x07") +
                         QString(QChar(0x2069)) + QString(QChar(0x0085)) + QStringLiteral("B");
  {
    // A named connection leaves Qt's default one alone. The enclosing block ends the handle and
    // its queries before removeDatabase, which Qt requires.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rename"));
    db.setDatabaseName(dir_.filePath(QStringLiteral("archive.sqlite")));
    ASSERT_TRUE(db.open());
    for (const char* table : {"records", "record_days", "record_models", "step_days", "step_months"}) {
      QSqlQuery rename(db);
      // A table name cannot be a bound parameter, so it is put into the text from the fixed list.
      // The new name is bound and needs no SQL quoting.
      ASSERT_TRUE(rename.prepare(QStringLiteral("UPDATE %1 SET model_name = ? WHERE model_name = 'LED-B'")
                                     .arg(QString::fromLatin1(table))));
      rename.addBindValue(model);
      ASSERT_TRUE(rename.exec()) << table;
    }
    for (const char* table : {"records", "record_days", "record_devices", "step_days", "step_months"}) {
      QSqlQuery rename(db);
      ASSERT_TRUE(rename.prepare(QStringLiteral("UPDATE %1 SET device = ? WHERE device = 'DEVICE-B'")
                                     .arg(QString::fromLatin1(table))));
      rename.addBindValue(device);
      ASSERT_TRUE(rename.exec()) << table;
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("rename"));
  const std::string shownModel = "LED\\x1B[31mB\\x07\\x7F\\x0D\\x0A";
  // Characters beyond ASCII are shown byte by byte in UTF-8: U+202E becomes E2 80 AE and U+0085
  // becomes C2 85.
  const std::string shownDevice = "\\xE2\\x80\\xAE\\xE2\\x81\\xA6\\x1B]0;t\\x07\\xE2\\x81\\xA9\\xC2\\x85B";
  const struct {
    QStringList args;
    std::vector<std::string> shown;  // each name as it must appear
  } cases[] = {
      {{QStringLiteral("capability")}, {shownModel}},
      {{QStringLiteral("capability"), QStringLiteral("--json")}, {"LED\\u001B[31mB\\u0007\\u007F\\r\\n"}},
      {{QStringLiteral("limits"), QStringLiteral("--spec"), SpecFile({12.0f, 22.0f})}, {shownModel, shownDevice}},
      {{QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("model")}, {shownModel}},
      {{QStringLiteral("stats")}, {shownDevice}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = Run(c.args);
    // The limits case may end with 4 for differences, which is a normal result here.
    EXPECT_LT(run.exitCode, 5) << run.err;
    EXPECT_EQ(run.err, "");
    for (const std::string& name : c.shown) EXPECT_NE(run.out.find(name), std::string::npos) << run.out;
    const QString out = QString::fromStdString(run.out);
    for (const QChar ch : out) {
      const char16_t u = ch.unicode();
      // Covers C0 except the newline that ends rows, DEL with C1, and the bidirectional
      // embeddings, overrides and isolates. All of them fit one UTF-16 unit, so checking unit by
      // unit is enough.
      const bool control = (u < 0x20 && u != u'\n') || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) ||
                           (u >= 0x2066 && u <= 0x2069);
      EXPECT_FALSE(control) << "U+" << std::hex << static_cast<int>(u) << " in " << run.out;
    }
    EXPECT_EQ(out.count(QLatin1Char('\n')), Lines(run).size()) << "a name broke a line";
  }
}

}  // namespace
}  // namespace vordane::cli
