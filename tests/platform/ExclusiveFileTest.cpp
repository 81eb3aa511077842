#include "platform/ExclusiveFile.h"
#include "platform/FileLock.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// What may already have a name that a run is about to take.
enum class Planted { Nothing, File, LinkToAFile, DanglingLink, Folder };

struct TakenCase {
    const char* name;
    Planted planted;
    bool taken;
};

void PrintTo(const TakenCase& c, std::ostream* os)
{
    *os << c.name;
}

// Plants what at folder/name; a link points at folder/target.txt, which holds
// "target" (for a dangling link it is not there).
void plant(const testsupport::TempFolder& folder, const QString& name, Planted what)
{
    const QString target = folder.file(u"target.txt"_s);
    switch (what) {
        case Planted::Nothing:
            break;
        case Planted::File:
            ASSERT_TRUE(testsupport::writeFile(folder.file(name), "earlier"));
            break;
        case Planted::LinkToAFile:
            ASSERT_TRUE(testsupport::writeFile(target, "target"));
            ASSERT_TRUE(QFile::link(target, folder.file(name)));
            break;
        case Planted::DanglingLink:
            ASSERT_TRUE(QFile::link(target, folder.file(name)));
            break;
        case Planted::Folder:
            ASSERT_TRUE(QDir().mkdir(folder.file(name)));
            break;
    }
}

// What was planted is as it was: a planted file keeps its bytes, a link's
// target keeps its bytes (or stays missing), a link stays a link.
void expectUntouched(const testsupport::TempFolder& folder, const QString& name, Planted what)
{
    const QString target = folder.file(u"target.txt"_s);
    switch (what) {
        case Planted::Nothing:
        case Planted::Folder:
            break;
        case Planted::File:
            EXPECT_EQ(testsupport::readFile(folder.file(name)), QByteArray("earlier"));
            break;
        case Planted::LinkToAFile:
            EXPECT_TRUE(testsupport::isPlantedLink(folder.file(name)));
            EXPECT_EQ(testsupport::readFile(target), QByteArray("target"));
            break;
        case Planted::DanglingLink:
            EXPECT_TRUE(testsupport::isPlantedLink(folder.file(name)));
            EXPECT_FALSE(QFileInfo::exists(target));
            break;
    }
}

class TakenName : public testing::TestWithParam<TakenCase> {};

TEST_P(TakenName, IsNeitherCreatedThroughNorRenamedOnto)
{
    testsupport::TempFolder folder;
    const QString name = u"data5.csv"_s;
    plant(folder, name, GetParam().planted);
    EXPECT_EQ(platform::nameTaken(folder.file(name)), GetParam().taken);

    const platform::Outcome<std::unique_ptr<QFile>> created = platform::createNewFile(folder.file(name));
    EXPECT_EQ(created.ok(), !GetParam().taken) << created.error().toStdString();
    if (created) {
        created.value()->write("new");
        created.value()->close();
        EXPECT_EQ(testsupport::readFile(folder.file(name)), QByteArray("new"));
        return;
    }
    EXPECT_EQ(created.error(), u"имя "_s + folder.file(name) + u" уже занято"_s);
    expectUntouched(folder, name, GetParam().planted);

    // Renaming onto the taken name fails too and keeps the file renamed.
    ASSERT_TRUE(testsupport::writeFile(folder.file(u"part"_s), "part"));
    const platform::Outcome<> renamed = platform::renameWithoutReplacing(folder.file(u"part"_s), folder.file(name));
    EXPECT_FALSE(renamed.ok());
    EXPECT_EQ(renamed.error(), u"имя "_s + folder.file(name) + u" уже занято"_s);
    EXPECT_EQ(testsupport::readFile(folder.file(u"part"_s)), QByteArray("part"));
    expectUntouched(folder, name, GetParam().planted);

    // Taking the first free tick passes over the taken name to the next one.
    std::unique_ptr<QFile> file;
    const platform::Outcome<qint32> tick = platform::takeFreeTick(
        5, [&folder](qint32 t) { return folder.file(u"data%1.csv"_s.arg(t)); },
        [&file](const QString& path) -> platform::Outcome<> {
            platform::Outcome<std::unique_ptr<QFile>> made = platform::createNewFile(path);
            if (!made)
                return platform::failed(made.error());
            file = std::move(made).value();
            return {};
        });
    ASSERT_TRUE(tick.ok()) << tick.error().toStdString();
    EXPECT_EQ(tick.value(), 6);
    EXPECT_TRUE(QFileInfo::exists(folder.file(u"data6.csv"_s)));
    expectUntouched(folder, name, GetParam().planted);
}

INSTANTIATE_TEST_SUITE_P(Cases, TakenName,
                         testing::Values(TakenCase{"Free", Planted::Nothing, false},
                                         TakenCase{"RegularFile", Planted::File, true},
                                         TakenCase{"LinkToAFile", Planted::LinkToAFile, true},
                                         TakenCase{"DanglingLink", Planted::DanglingLink, true},
                                         TakenCase{"Folder", Planted::Folder, true}),
                         [](const testing::TestParamInfo<TakenCase>& info) { return std::string(info.param.name); });

TEST(FreeTick, CompanionNamesAndTheWrapAreRespected)
{
    testsupport::TempFolder folder;
    // Tick 7's table is free but its companion is taken: 8 is taken.
    const auto path = [&folder](qint32 t) { return folder.file(u"data%1.csv"_s.arg(t)); };
    const auto create = [](const QString& p) -> platform::Outcome<> {
        const platform::Outcome<std::unique_ptr<QFile>> made = platform::createNewFile(p);
        if (!made)
            return platform::failed(made.error());
        return {};
    };
    const platform::Outcome<qint32> tick = platform::takeFreeTick(7, path, create, [](qint32 t) { return t != 7; });
    ASSERT_TRUE(tick.ok());
    EXPECT_EQ(tick.value(), 8);
    EXPECT_FALSE(QFileInfo::exists(path(7)));
    // The count goes on past the largest signed tick as the counter does.
    EXPECT_EQ(platform::tickAfter(2147483647, 1), -2147483647 - 1);
}

TEST(FreeTick, AllTakenIsAClearFailure)
{
    testsupport::TempFolder folder;
    const platform::Outcome<qint32> tick = platform::takeFreeTick(
        1, [&folder](qint32 t) { return folder.file(u"x%1"_s.arg(t)); },
        [](const QString&) -> platform::Outcome<> { return {}; }, [](qint32) { return false; });
    ASSERT_FALSE(tick.ok());
    EXPECT_EQ(tick.error(), u"нет свободного имени: заняты все 10000 имён от "_s + folder.file(u"x1"_s) + u" до "_s +
                                folder.file(u"x10000"_s));
}

TEST(FreeTick, AnotherFailureEndsTheSearch)
{
    testsupport::TempFolder folder;
    int tries = 0;
    const platform::Outcome<qint32> tick = platform::takeFreeTick(
        1, [&folder](qint32 t) { return folder.file(u"x%1"_s.arg(t)); },
        [&tries](const QString&) -> platform::Outcome<> {
            ++tries;
            return platform::failed(u"диск полон"_s);
        });
    EXPECT_FALSE(tick.ok());
    EXPECT_EQ(tick.error(), u"диск полон"_s);
    EXPECT_EQ(tries, 1);
}

TEST(FileLock, OneHolderAtATimeAndReleasedWithTheObject)
{
    testsupport::TempFolder folder;
    const QString table = folder.file(u"data1.csv"_s);
    ASSERT_TRUE(testsupport::writeFile(table, "x"));
    platform::Outcome<std::shared_ptr<platform::FileLock>> first = platform::FileLock::take(table);
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    const platform::Outcome<std::shared_ptr<platform::FileLock>> second = platform::FileLock::take(table);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), u"файл "_s + table + u" занят другим сбором, который ещё идёт"_s);
    first.value().reset();
    EXPECT_TRUE(platform::FileLock::take(table).ok());
    EXPECT_EQ(testsupport::readFile(table), QByteArray("x"));
}

#ifndef Q_OS_WIN
// Named pipes and devices under file names are POSIX's.
TEST(FileLock, NoRegularFileIsRefusedByName)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(QDir().mkdir(folder.file(u"dir"_s)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file(u"fifo"_s)).constData(), 0600), 0);
    for (const QString& name : {u"dir"_s, u"fifo"_s}) {
        const platform::Outcome<std::shared_ptr<platform::FileLock>> lock = platform::FileLock::take(folder.file(name));
        ASSERT_FALSE(lock.ok());
        EXPECT_EQ(lock.error(), folder.file(name) + u" — не обычный файл"_s);
    }
    const platform::Outcome<std::shared_ptr<platform::FileLock>> missing =
        platform::FileLock::take(folder.file(u"missing"_s));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().startsWith(u"не удалось открыть "_s + folder.file(u"missing"_s) + u": "_s));
}
#endif

}  // namespace
