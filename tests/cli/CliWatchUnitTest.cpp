// The unattended harvest's systemd service runs as written: its ExecStart and
// WorkingDirectory, read from the unit file with %h and %i put in (and the
// interval 0 instead of 5 seconds), run twice against the demo portal (no
// systemd needed): the second run is compared with the first.

#include "DemoPortalCli.h"

#include "tests/support/DemoPortal.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The value of the first "key=" line of a unit file, with the user's home
// folder for %h and the instance name for %i.
QString UnitValue(const QString& unit, const QString& key, const QString& home, const QString& instance)
{
    for (const QString& line : unit.split(u'\n')) {
        if (line.startsWith(key + u"="_s))
            return line.mid(key.size() + 1).replace(u"%h"_s, home).replace(u"%i"_s, instance).trimmed();
    }
    return {};
}

TEST(CliWatchUnit, TheServiceCommandHarvestsAndComparesWithTheLastHarvest)
{
    const QString unit = QString::fromUtf8(
        testsupport::readFile(QStringLiteral(PH_PACKAGING_DIR) + u"/plan-harvester-watch@.service"_s));
    ASSERT_FALSE(unit.isEmpty());
    const testsupport::TempFolder homeFolder;
    const QString home = QDir::cleanPath(homeFolder.path());
    const QString workingFolder = UnitValue(unit, u"WorkingDirectory"_s, home, u"demo"_s);
    const QStringList command = UnitValue(unit, u"ExecStart"_s, home, u"demo"_s).split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(workingFolder, home + u"/.config/plan-harvester"_s);
    ASSERT_FALSE(command.isEmpty());
    EXPECT_EQ(command.first(), u"/usr/bin/plan-harvester-cli"_s);
    QStringList arguments = command.mid(1);
    for (const QString& option : {u"--interval"_s, u"--compare-last"_s, u"--strict"_s, u"--no-open"_s})
        EXPECT_TRUE(arguments.contains(option)) << option.toStdString();
    // The one change: no pause between the requests to the local portal.
    const qsizetype interval = arguments.indexOf(u"--interval"_s);
    ASSERT_TRUE(interval >= 0 && interval + 1 < arguments.size());
    EXPECT_EQ(arguments.at(interval + 1), u"5"_s);
    arguments[interval + 1] = u"0"_s;

    // The user's part: the key list (and the client certificate) beside it.
    ASSERT_TRUE(QDir().mkpath(workingFolder));
    ASSERT_TRUE(testsupport::writeFile(workingFolder + u"/demo.keys"_s, "7530000048\n"));
    const testsupport::DemoPortal portal;
    portal.installClientCertificate(workingFolder);
    const QString folder = home + u"/.local/share/plan-harvester/demo"_s;

    QString firstTable;
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first run" : "second run");
        CliRunner cli = portalRunner(workingFolder, portal);
        ASSERT_EQ(cli.run(arguments), 0) << cli.out().toStdString() << cli.err().toStdString();
        // Standard error, the journal's part, ends with the summary line.
        EXPECT_TRUE(cli.err().startsWith(u"plan-harvester-cli: completed: "_s)) << cli.err().toStdString();
        const QStringList tables = testsupport::filesIn(folder, u"data*.csv"_s);
        if (first) {
            ASSERT_EQ(tables.size(), 1);
            firstTable = tables.first();
            EXPECT_EQ(
                MessagesAfter(cli.out(), u"Сравнение: "_s),
                QStringList{u"в папке нет прошлого завершённого сбора с теми же ключевыми фразами и фильтрами"_s});
            continue;
        }
        ASSERT_EQ(tables.size(), 2);
        const qsizetype lines = testsupport::tableLines(folder + u"/"_s + firstTable).size() - 1;
        ASSERT_GT(lines, 0);
        const QStringList compared = MessagesAfter(cli.out(), u"Сравнение с таблицей "_s);
        ASSERT_EQ(compared.size(), 1) << cli.out().toStdString();
        EXPECT_TRUE(compared.first().startsWith(folder + u"/"_s + firstTable +
                                                u": добавлено 0, удалено 0, изменено 0, без изменений "_s +
                                                QString::number(lines) + u";"_s))
            << compared.first().toStdString();
    }
}

}  // namespace
