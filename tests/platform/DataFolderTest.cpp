// Where the window keeps its files: the program's folder or the user's.
#include "platform/DataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

const QStringList kInstalled = {u"/usr/bin"_s, u"/usr/local/bin"_s, u"/bin"_s, u"/opt/ph/bin"_s};
const QString kUserFolder = u"/home/olga/.local/share/plan-harvester"_s;

struct FolderCase {
    const char* name;
    QString programFolder;
    bool writable;
    QString userFolder;
    QString expected;
    bool perUser;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChooseDataFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ChooseDataFolder, AsTheProgramIsPlaced)
{
    const FolderCase& c = GetParam();
    const platform::DataFolder chosen =
        platform::chooseDataFolder(c.programFolder, c.writable, kInstalled, c.userFolder);
    EXPECT_EQ(chosen.folder.toStdString(), c.expected.toStdString());
    EXPECT_EQ(chosen.perUser, c.perUser);
}

INSTANTIATE_TEST_SUITE_P(
    DataFolder, ChooseDataFolder,
    ::testing::Values(
        // A copy run from its build or unpacked folder keeps its files beside it.
        FolderCase{"BuildFolder", u"/home/olga/src/plan-harvester/build/window/"_s, true, kUserFolder,
                   u"/home/olga/src/plan-harvester/build/window/"_s, false},
        FolderCase{"UnpackedFolderWithoutEndSeparator", u"/home/olga/harvester"_s, true, kUserFolder,
                   u"/home/olga/harvester/"_s, false},
        // A folder the user cannot write into: the user's folder.
        FolderCase{"UnwritableFolder", u"/srv/shared/harvester/"_s, false, kUserFolder,
                   u"/home/olga/.local/share/plan-harvester/"_s, true},
        FolderCase{"InstalledForAUser", u"/usr/bin/"_s, false, kUserFolder,
                   u"/home/olga/.local/share/plan-harvester/"_s, true},
        // The superuser may write into /usr/bin, but an installed program never
        // keeps its files among the system's programs.
        FolderCase{"InstalledForTheSuperuser", u"/usr/bin/"_s, true, u"/root/.local/share/plan-harvester"_s,
                   u"/root/.local/share/plan-harvester/"_s, true},
        FolderCase{"InstalledUnderLocal", u"/usr/local/bin"_s, true, kUserFolder,
                   u"/home/olga/.local/share/plan-harvester/"_s, true},
        FolderCase{"InstalledUnderThePrefixOfTheBuild", u"/opt/ph/bin/"_s, true, kUserFolder,
                   u"/home/olga/.local/share/plan-harvester/"_s, true},
        FolderCase{"InstalledFolderWrittenRoundabout", u"/usr/lib/../bin/"_s, false, kUserFolder,
                   u"/home/olga/.local/share/plan-harvester/"_s, true},
        // A folder that merely begins like a system folder is not one.
        FolderCase{"NotASystemFolder", u"/usr/bin-old/"_s, true, kUserFolder, u"/usr/bin-old/"_s, false},
        // No home folder known: the program's folder stays, and a run that
        // cannot write there says so in its log.
        FolderCase{"NoUserFolder", u"/usr/bin/"_s, false, QString(), u"/usr/bin/"_s, false}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(MakeFolder, MakesTheFolderAndItsParents)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(u"home/.local/share/plan-harvester/"_s);
    EXPECT_TRUE(platform::makeFolder(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A folder that is there already is fine.
    EXPECT_TRUE(platform::makeFolder(folder));
}

TEST(MakeFolder, FileInTheWaySaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(u"share"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& name : {u"share/plan-harvester"_s, u"share"_s}) {
        const platform::Outcome<> made = platform::makeFolder(dir.filePath(name));
        EXPECT_FALSE(made);
        EXPECT_FALSE(made.error().isEmpty());
    }
}

}  // namespace
