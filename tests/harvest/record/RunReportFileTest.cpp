// The report file is whole under its name or not there at all: written into a
// temporary file, handed to the disk, renamed onto a free name; a failure
// says why and leaves no file behind.
#include "harvest/record/RunConclusion.h"
#include "harvest/record/RunReportFile.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/Files.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kReport = "{\n    \"end\": \"completed\",\n    \"padding\": \"" + QByteArray(2000, 'x') + "\"\n}\n";

// Every name in folder, hidden ones (a temporary file left behind) too.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(RunReportFile, WrittenWholeUnderTheTicksName)
{
    testsupport::TempFolder folder;
    const platform::Outcome<QString> written = harvest::writeRunReport(folder.path(), 5, kReport);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_EQ(written.value(), u"report-5.json"_s);
    EXPECT_EQ(testsupport::readFile(folder.file(u"report-5.json"_s)), kReport);
    EXPECT_EQ(namesIn(folder.path()), QStringList{u"report-5.json"_s});
}

// A file or a link at the name is left as it is; the next free tick is taken.
TEST(RunReportFile, TakenNamesAreLeftAsTheyAre)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"target.txt"_s), "precious"));
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"report-5.json"_s), "another run's report"));
    ASSERT_TRUE(QFile::link(folder.file(u"target.txt"_s), folder.file(u"report-6.json"_s)));
    ASSERT_TRUE(QFile::link(folder.file(u"missing"_s), folder.file(u"report-7.json"_s)));
    const platform::Outcome<QString> written = harvest::writeRunReport(folder.path(), 5, kReport);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_EQ(written.value(), u"report-8.json"_s);
    EXPECT_EQ(testsupport::readFile(folder.file(u"report-8.json"_s)), kReport);
    EXPECT_EQ(testsupport::readFile(folder.file(u"report-5.json"_s)), QByteArray("another run's report"));
    EXPECT_EQ(testsupport::readFile(folder.file(u"target.txt"_s)), QByteArray("precious"));
    EXPECT_TRUE(testsupport::isPlantedLink(folder.file(u"report-6.json"_s)));
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"missing"_s)));
    EXPECT_EQ(namesIn(folder.path()).size(), 5);
}

// Where the report cannot be written whole, no report is there, no temporary
// file is left, and the failure gives the system's reason; the run's log says
// the report was not written, and why.
TEST(RunReportFile, NotWrittenWholeMeansNotThereAndSaysWhy)
{
    const struct {
        const char* name;
        qint64 sizeLimit;  // 0: none
        QString folder;    // under the test's folder
        QString reason;
    } cases[] = {
        {"FileSizeLimitCutsIt", 1024, QString(), QString::fromLocal8Bit(std::strerror(EFBIG))},
        {"FileSizeLimitBelowOneBlock", 1, QString(), QString::fromLocal8Bit(std::strerror(EFBIG))},
        {"FolderMissing", 0, u"no/such/"_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sizeLimit > 0 && !testsupport::FileSizeLimit::available())
            continue;
        testsupport::TempFolder base;
        const QString folder = base.path() + c.folder;
        platform::Outcome<QString> written = QString();
        harvest::RunCheck check;
        QStringList log;
        const qint64 noLimit = qint64{1} << 40;
        {
            const testsupport::FileSizeLimit limit(c.sizeLimit > 0 ? c.sizeLimit : noLimit);
            written = harvest::writeRunReport(folder, 5, kReport);
        }
        {
            // The report of an empty run is a few hundred bytes.
            const testsupport::FileSizeLimit limit(c.sizeLimit > 0 ? qMin(c.sizeLimit, qint64{100}) : noLimit);
            check = harvest::concludeRun(harvest::RunCounters(), harvest::RunReportHeader{}, folder,
                                         [&log](const QString& line) { log.append(line); });
        }
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error(), c.reason.isEmpty() ? written.error() : c.reason);
        EXPECT_FALSE(written.error().isEmpty());
        EXPECT_TRUE(namesIn(base.path()).isEmpty()) << namesIn(base.path()).join(u' ').toStdString();
        EXPECT_TRUE(check.reportFile.isEmpty());
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(
            log.first().startsWith(u"Отчет о сборе не записан: не удалось записать файл "_s + folder + u"report-"_s))
            << log.first().toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(log.first().endsWith(u".json: "_s + c.reason)) << log.first().toStdString();
        }
    }
}

}  // namespace
