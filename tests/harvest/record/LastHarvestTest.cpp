// The last harvest of a key list: which earlier table of a folder a new run is
// compared with.
#include "harvest/record/InputsJson.h"
#include "harvest/record/LastHarvest.h"

#include "tests/support/Files.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both written into the reports and passed to the lookup, so an unchanged report matches; the case
// of another portal differs from it in the port alone.
const QString kPortal = u"http://127.0.0.1:8080"_s;

// The key list of the new run in every lookup, and the one report() writes out, so a report is
// comparable until a case changes it. Fields not set here keep the defaults of ControlSnapshot,
// and the tests depend on them: fz94 switched on or structured switched off has to be a
// difference.
harvest::ControlSnapshot keyList()
{
    harvest::ControlSnapshot c;
    c.keyLines = {u"7530000048"_s, u"мебель для школ"_s};
    c.subjectLines = {u"стол"_s};
    c.filterKeys2 = true;
    c.yearFrom = 2025;
    c.yearTo = 2027;
    c.intervalSeconds = 5;
    return c;
}

// A report as the program writes it: what the chooser reads of one.
QJsonObject report(const QString& table, const QString& ended)
{
    // The key list goes through the program's own inputsJson, so the keys that the cases overwrite
    // are the ones it writes; portal, table and continuation are added by hand.
    QJsonObject inputs = harvest::inputsJson(keyList(), harvest::InputsFormat::Report);
    inputs[u"portal"_s] = kPortal;
    inputs[u"table"_s] = table;
    inputs[u"continuation"_s] = false;
    return QJsonObject{{u"inputs"_s, inputs},
                       {u"end"_s, u"completed"_s},
                       {u"result"_s, u"ok"_s},
                       {u"dataMissing"_s, false},
                       {u"started"_s, u"2026-12-10T09:00:00.000+03:00"_s},
                       {u"ended"_s, ended}};
}

void setInput(QJsonObject& r, const QString& key, const QJsonValue& value)
{
    // toObject() returns a copy, so the changed inputs have to be put back into the report, or the
    // change would be lost.
    QJsonObject inputs = r[u"inputs"_s].toObject();
    inputs[key] = value;
    r[u"inputs"_s] = inputs;
}

void writeJson(const QString& path, const QJsonObject& object)
{
    // A failed ASSERT leaves only this helper, not the test that called it; it also needs the
    // helper to return void.
    ASSERT_TRUE(testsupport::writeFile(path, QJsonDocument(object).toJson()));
}

void writeTable(const QString& path)
{
    // A UTF-8 byte order mark and a heading line are the whole table: a harvest without positions
    // can still be chosen.
    ASSERT_TRUE(testsupport::writeFile(path, "\xEF\xBB\xBF\"header\"\r\n"));
}

// Each case: the folder holds an older harvest data100.csv (report-100.json,
// ended 10:00) that is comparable, and a newer one data200.csv (report-200.json,
// ended 11:00) changed by the case. The newer one is chosen exactly when the
// change leaves it comparable.
struct Case {
    const char* name;
    // Runs on the newer report before it is written, while changeFiles runs once both harvests are
    // on disk.
    std::function<void(QJsonObject& newer)> changeReport;
    std::function<void(const testsupport::TempFolder& folder)> changeFiles;
    bool newerChosen;
};

// The older harvest stays valid in each case, so a refused newer one shows as data100.csv and not
// as an empty name. This also proves that the search goes on past a report it cannot use.
TEST(LastHarvestTest, ChoosesTheNewestCompletedHarvestOfTheSameKeyList)
{
    using testsupport::TempFolder;
    const auto none = [](const TempFolder&) {};
    const auto same = [](QJsonObject&) {};
    // Most cases change one thing, so a failure points at one rule. A field that is absent, such
    // as "end" or "dataMissing", rules the harvest out just as a wrong value does.
    const Case cases[] = {
        {"comparable", same, none, true},
        {"another interval", [](QJsonObject& r) { setInput(r, u"intervalSeconds"_s, 0); }, none, true},
        {"blanks around and between lines",
         [](QJsonObject& r) {
             // Trimmed and without the empty line, these three lines are the two of keyList().
             setInput(r, u"keyPhrases"_s, QJsonArray{u" 7530000048 "_s, u""_s, u"мебель для школ\t"_s});
         },
         none, true},
        {"a continuation that completed", [](QJsonObject& r) { setInput(r, u"continuation"_s, true); }, none, true},
        {"stopped", [](QJsonObject& r) { r[u"end"_s] = u"stopped"_s; }, none, false},
        {"failed", [](QJsonObject& r) { r[u"end"_s] = u"failed"_s; }, none, false},
        {"portal under maintenance", [](QJsonObject& r) { r[u"end"_s] = u"maintenance"_s; }, none, false},
        {"no end", [](QJsonObject& r) { r.remove(u"end"_s); }, none, false},
        {"data missing", [](QJsonObject& r) { r[u"dataMissing"_s] = true; }, none, false},
        {"no dataMissing", [](QJsonObject& r) { r.remove(u"dataMissing"_s); }, none, false},
        {"another key phrase", [](QJsonObject& r) { setInput(r, u"keyPhrases"_s, QJsonArray{u"7530000048"_s}); }, none,
         false},
        {"key phrases in another order",
         [](QJsonObject& r) {
             // The same two phrases swapped: their order is part of the key list.
             setInput(r, u"keyPhrases"_s, QJsonArray{u"мебель для школ"_s, u"7530000048"_s});
         },
         none, false},
        {"other subject words", [](QJsonObject& r) { setInput(r, u"subjectWords"_s, QJsonArray{u"стул"_s}); }, none,
         false},
        {"subject filter off", [](QJsonObject& r) { setInput(r, u"subjectFilter"_s, false); }, none, false},
        {"44-FZ off", [](QJsonObject& r) { setInput(r, u"fz44"_s, false); }, none, false},
        {"another last year", [](QJsonObject& r) { setInput(r, u"yearTo"_s, 2028); }, none, false},
        {"another portal", [](QJsonObject& r) { setInput(r, u"portal"_s, u"http://127.0.0.1:8081"_s); }, none, false},
        {"a table outside the folder", [](QJsonObject& r) { setInput(r, u"table"_s, u"../data200.csv"_s); }, none,
         false},
        {"a table of another name", [](QJsonObject& r) { setInput(r, u"table"_s, u"changes-200.csv"_s); },
         [](const TempFolder& f) { writeTable(f.file(u"changes-200.csv"_s)); }, false},
        {"no end time", [](QJsonObject& r) { r[u"ended"_s] = u"вчера"_s; }, none, false},
        {"the table is gone", same, [](const TempFolder& f) { QFile::remove(f.file(u"data200.csv"_s)); }, false},
#ifndef Q_OS_WIN
        // A symbolic link (QFile::link makes a shell shortcut on Windows, an
        // ordinary file that is no table).
        {"the table is a link", same,
         [](const TempFolder& f) {
             // QFile::link does not replace an existing file, so the table is removed first. The
             // link leads to a valid table, which leaves being a link as the only reason to refuse
             // it.
             QFile::remove(f.file(u"data200.csv"_s));
             QFile::link(f.file(u"data100.csv"_s), f.file(u"data200.csv"_s));
         },
         false},
#endif
        {"the table is a folder", same,
         [](const TempFolder& f) {
             QFile::remove(f.file(u"data200.csv"_s));
             // The name still exists in the folder, so a check for existence alone would accept
             // it.
             QDir(f.path()).mkdir(u"data200.csv"_s);
         },
         false},
        {"the report is a link", same,
         [](const TempFolder& f) {
             // The content stays whole and readable through the link, so the refusal comes from
             // the link itself.
             QFile::rename(f.file(u"report-200.json"_s), f.file(u"elsewhere.json"_s));
             QFile::link(f.file(u"elsewhere.json"_s), f.file(u"report-200.json"_s));
         },
         false},
        {"the report is cut", same,
         [](const TempFolder& f) {
             // Half of the text lacks the closing brace of the object and does not parse as JSON.
             const QByteArray whole = testsupport::readFile(f.file(u"report-200.json"_s));
             testsupport::writeFile(f.file(u"report-200.json"_s), whole.left(whole.size() / 2));
         },
         false},
        {"the report is too large", [](QJsonObject& r) { r[u"padding"_s] = QString(harvest::kReportReadLimit, u'x'); },
         none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so files removed, renamed or linked by one case cannot
        // affect the next.
        const TempFolder folder;
        writeTable(folder.file(u"data100.csv"_s));
        writeJson(folder.file(u"report-100.json"_s), report(u"data100.csv"_s, u"2026-12-10T10:00:00.000+03:00"_s));
        writeTable(folder.file(u"data200.csv"_s));
        QJsonObject newer = report(u"data200.csv"_s, u"2026-12-10T11:00:00.000+03:00"_s);
        c.changeReport(newer);
        // In the case of the too large report the padding alone has kReportReadLimit characters,
        // so the other fields take the file past the limit.
        writeJson(folder.file(u"report-200.json"_s), newer);
        // Has to come after both tables and both reports are written, because the cases delete,
        // rename or cut those files.
        c.changeFiles(folder);
        EXPECT_EQ(harvest::lastComparableHarvest(folder.path(), keyList(), kPortal),
                  c.newerChosen ? u"data200.csv"_s : u"data100.csv"_s);
    }
}

TEST(LastHarvestTest, TheEndTimeDecidesNotTheName)
{
    const testsupport::TempFolder folder;
    // The tick restarts with the machine: a higher tick may be the older run.
    // 09:30 UTC is later than 11:00 at +03:00 (08:00 UTC).
    writeTable(folder.file(u"data900.csv"_s));
    writeJson(folder.file(u"report-900.json"_s), report(u"data900.csv"_s, u"2026-12-10T11:00:00.000+03:00"_s));
    writeTable(folder.file(u"data-5.csv"_s));
    // The tick is -5, so the file name has two hyphens: one from "report-" and one from the sign.
    // Compared as text, "11:00" would beat "09:30", so the end times have to be compared as
    // moments in time.
    writeJson(folder.file(u"report--5.json"_s), report(u"data-5.csv"_s, u"2026-12-10T09:30:00.000Z"_s));
    EXPECT_EQ(harvest::lastComparableHarvest(folder.path(), keyList(), kPortal), u"data-5.csv"_s);
    // The new run's own table is never its own last harvest.
    EXPECT_EQ(harvest::lastComparableHarvest(folder.path(), keyList(), kPortal, u"data-5.csv"_s), u"data900.csv"_s);
}

// Three folders give no name: an empty one, one whose table has no usable report, and one that
// does not exist. QString() equals any empty string, so null and empty are not told apart.
TEST(LastHarvestTest, NoneInAFolderWithoutAComparableHarvest)
{
    const testsupport::TempFolder folder;
    EXPECT_EQ(harvest::lastComparableHarvest(folder.path(), keyList(), kPortal), QString());
    writeTable(folder.file(u"data100.csv"_s));
    // A report of another name, and a folder named like a report.
    writeJson(folder.file(u"report-100.json.bak"_s), report(u"data100.csv"_s, u"2026-12-10T10:00:00.000+03:00"_s));
    // The name fits a report, so it is being a folder that rules it out.
    QDir(folder.path()).mkdir(u"report-101.json"_s);
    EXPECT_EQ(harvest::lastComparableHarvest(folder.path(), keyList(), kPortal), QString());
    EXPECT_EQ(harvest::lastComparableHarvest(folder.file(u"missing/"_s), keyList(), kPortal), QString());
}

TEST(LastHarvestTest, SameKeyListLeavesTheIntervalOut)
{
    harvest::ControlSnapshot other = keyList();
    // Changed from 5 to 60 seconds; the interval sets the pace of a run, not what it looks for.
    other.intervalSeconds = 60;
    EXPECT_TRUE(harvest::sameKeyList(keyList(), other));
    other.fz94 = true;
    EXPECT_FALSE(harvest::sameKeyList(keyList(), other));
    // Starts again from the common list, so that structured is the only difference and fz94 cannot
    // cause the result.
    other = keyList();
    other.structured = false;
    EXPECT_FALSE(harvest::sameKeyList(keyList(), other));
}

}  // namespace
