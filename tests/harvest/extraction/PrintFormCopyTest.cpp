/*
 * Checks how a plan's identifier becomes the file name of its saved print form, and how that file
 * is put in place. The naming tests run on plain strings: a table of short values, then values
 * long enough to be cut and hashed. The saving tests work on real temporary folders: they write
 * bytes under the derived name, over whatever stands there, and read back both the file and the
 * folder listing. The two groups depend on each other, since the saving tests look for the file
 * under the name that the naming rules give.
 */
#include "FixtureLines.h"
#include "harvest/extraction/PrintFormCopy.h"
#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using harvest::printFormCopyName;

namespace {

// The name serves as the test's suffix and as its printed form, so it must be unique in the table
// and hold only letters, digits and underscores.
struct NameCase {
    const char* name;
    QString value;
    QString expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of NameCase; without it a failure would show the struct as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintFormCopyNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(PrintFormCopyNameTest, GivesASafeNameInsideTheFolder)
{
    EXPECT_EQ(printFormCopyName(GetParam().value), GetParam().expected);
}

// A rejected character becomes one '_' and ".." becomes two, pairs being taken from the left:
// "../../etc/passwd" gives "___" twice and then "etc_passwd", while "a..b...c" keeps the third dot
// of its second run. A device name gets a leading '_' even when an extension or a blank follows
// it. Eighty characters is the longest value left uncut.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintFormCopyNameTest,
    testing::Values(NameCase{"PlainNumberKept", u"32110123456"_s, u"32110123456.html"_s},
                    NameCase{"PlainTextKept", u"plan 2021-01 №5 (копия)&v=2"_s, u"plan 2021-01 №5 (копия)&v=2.html"_s},
                    NameCase{"EmptyValue", u""_s, u".html"_s}, NameCase{"SlashSeparators", u"a/b/c"_s, u"a_b_c.html"_s},
                    NameCase{"BackslashSeparators", u"..\\..\\windows\\x"_s, u"______windows_x.html"_s},
                    NameCase{"ParentFolder", u"../../etc/passwd"_s, u"______etc_passwd.html"_s},
                    NameCase{"DoubleDotInside", u"a..b...c"_s, u"a__b__.c.html"_s},
                    NameCase{"AbsolutePath", u"/tmp/x"_s, u"_tmp_x.html"_s},
                    NameCase{"DriveAndStream", u"C:x:stream"_s, u"C_x_stream.html"_s},
                    NameCase{"RejectedCharacters", u"a*b?c\"d<e>f|g"_s, u"a_b_c_d_e_f_g.html"_s},
                    NameCase{"ControlCharacters", u"a\tb\nc\u0000d"_s, u"a_b_c_d.html"_s},
                    NameCase{"DeviceCon", u"CON"_s, u"_CON.html"_s},
                    NameCase{"DeviceNulLowerCase", u"nul"_s, u"_nul.html"_s},
                    NameCase{"DeviceCom1WithExtension", u"COM1.txt"_s, u"_COM1.txt.html"_s},
                    NameCase{"DeviceLpt9TrailingBlank", u"lpt9 "_s, u"_lpt9 .html"_s},
                    NameCase{"DeviceAux", u"Aux"_s, u"_Aux.html"_s},
                    NameCase{"NotADeviceLonger", u"CONSOLE"_s, u"CONSOLE.html"_s},
                    NameCase{"NotADeviceCom10", u"COM10"_s, u"COM10.html"_s},
                    NameCase{"EightyCharactersKept", QString(80, u'7'), QString(80, u'7') + u".html"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// A longer value is cut to 71 characters, '~' and 8 hex digits of its hash:
// 80 characters before ".html", and two long values that differ only at
// their end keep different names.
TEST(PrintFormCopyNameLongTest, LongValuesAreBoundedAndStayDistinct)
{
    // Both values have 301 characters and share the first 300, so the 71 kept characters are equal
    // and only the hash can tell the names apart.
    const QString first = QString(300, u'9') + u"1"_s;
    const QString second = QString(300, u'9') + u"2"_s;
    const QString name = printFormCopyName(first);
    EXPECT_EQ(name.size(), 80 + 5);
    EXPECT_TRUE(name.startsWith(QString(71, u'9') + u"~"_s)) << name.toStdString();
    EXPECT_TRUE(name.endsWith(u".html"_s));
    // The 71 nines and '~' fill indexes 0 to 71, so the hash takes 72 to 79 and ".html" starts at
    // 80.
    const QString hash = name.mid(72, 8);
    for (const QChar c : hash)
        EXPECT_TRUE(c.isDigit() || (c >= u'a' && c <= u'f')) << name.toStdString();
    EXPECT_NE(printFormCopyName(second), name);
    // The same value must give the same name again, or a repeated save would add a second copy
    // instead of replacing the first.
    EXPECT_EQ(printFormCopyName(first), name);

    // Cyrillic letters are two bytes each in UTF-8: the name still fits a
    // file system's 255-byte limit, and a file of that name can be made.
    const QString cyrillic(500, u'ж');
    // The cut name takes 71 * 2 + 1 + 8 + 5 = 156 bytes; 500 uncut letters would need 1000 before
    // the extension.
    const QString cyrillicName = printFormCopyName(cyrillic);
    EXPECT_EQ(cyrillicName.size(), 85);
    EXPECT_LE(cyrillicName.toUtf8().size(), 255);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(harvest::savePrintFormCopy(dir.path() + u"/"_s, cyrillic, "x"));
    EXPECT_TRUE(QFile::exists(dir.path() + u"/"_s + cyrillicName));
}

TEST(PrintFormCopyNameLongTest, SurrogatePairIsNeverCut)
{
    // 70 plain characters, then pairs: the 71st unit is a high surrogate.
    const QString value = QString(70, u'a') + QString::fromUtf16(u"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
    // A cut after 71 units would leave half a pair, which has no valid UTF-8 form, so it moves
    // back by one unit: 70 + 1 + 8 = 79 before ".html".
    const QString name = printFormCopyName(value);
    EXPECT_EQ(name.left(71), QString(70, u'a') + u"~"_s);
    EXPECT_EQ(name.size(), 79 + 5);
}

TEST(SavePrintFormCopyTest, WritesTheBytesAndReplacesAFileOfThatName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u"/"_s;
    // The longer content goes first: a second save that did not truncate would leave 81 of these
    // bytes behind its own 19.
    ASSERT_TRUE(harvest::savePrintFormCopy(folder, u"42"_s, QByteArray(100, 'a')));
    // The length is passed because the data holds a zero byte, where a constructor without it
    // would stop. The byte 0xFF is not valid UTF-8, so a save that went through text would change
    // it.
    ASSERT_TRUE(harvest::savePrintFormCopy(folder, u"42"_s, QByteArray("\xEF\xBB\xBF<html>\xFF\x00</html>", 19)));
    QFile file(folder + u"42.html"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF<html>\xFF\x00</html>", 19));
}

// Whatever stands under the copy's name is replaced; a symbolic link placed
// there is replaced itself, and what it points to stays as it was.
enum class Standing { Nothing, File, LinkToFileOutside, DanglingLink, LinkToFolderOutside };

struct StandingCase {
    const char* name;
    Standing standing;
};

void PrintTo(const StandingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SavePrintFormCopyOverTest : public testing::TestWithParam<StandingCase> {};

TEST_P(SavePrintFormCopyOverTest, ReplacesWhatStandsUnderTheNameAndWritesNothingElse)
{
    QTemporaryDir dir;
    // Stands for the place a followed link would lead to; a write through the link shows up here.
    QTemporaryDir outside;
    ASSERT_TRUE(dir.isValid() && outside.isValid());
    const QString folder = dir.path() + u"/"_s;
    const QString copy = folder + u"42.html"_s;
    const QString target = outside.filePath(u"victim.txt"_s);
    switch (GetParam().standing) {
        case Standing::Nothing:
            break;
        case Standing::File: {
            // The file object is local to this block, so its bytes are flushed and the file closed
            // before the save runs.
            QFile old(copy);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(5000, 'o'));
            break;
        }
        case Standing::LinkToFileOutside: {
            QFile victim(target);
            ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
            victim.write("keep me");
            victim.close();
            ASSERT_TRUE(QFile::link(target, copy));
            break;
        }
        case Standing::DanglingLink:
            // The target is not created in this case, so a save that followed the link would make
            // it, and the check for its absence below would fail.
            ASSERT_TRUE(QFile::link(target, copy));
            break;
        case Standing::LinkToFolderOutside:
            ASSERT_TRUE(QFile::link(outside.path(), copy));
            break;
    }

    ASSERT_TRUE(harvest::savePrintFormCopy(folder, u"42"_s, QByteArray("<html>form</html>")));

    const QFileInfo info(copy);
    // isFile() follows links and would also accept a link to a file, so the entry itself has to be
    // tested as well.
    EXPECT_FALSE(info.isSymLink());
    EXPECT_TRUE(info.isFile());
    QFile written(copy);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("<html>form</html>"));
    // Nothing beside the copy in the folder, nothing new outside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{u"42.html"_s});
    QFile victim(target);
    if (GetParam().standing == Standing::LinkToFileOutside) {
        ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
        EXPECT_EQ(victim.readAll(), QByteArray("keep me"));
    } else {
        EXPECT_FALSE(victim.exists());
    }
    // Matters for the folder link: a save that treated the link as a directory could put the copy
    // inside it.
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(u"42.html"_s)));
}

INSTANTIATE_TEST_SUITE_P(Cases, SavePrintFormCopyOverTest,
                         testing::Values(StandingCase{"Nothing", Standing::Nothing},
                                         StandingCase{"File", Standing::File},
                                         StandingCase{"LinkToFileOutside", Standing::LinkToFileOutside},
                                         StandingCase{"DanglingLink", Standing::DanglingLink},
                                         StandingCase{"LinkToFolderOutside", Standing::LinkToFolderOutside}),
                         [](const testing::TestParamInfo<StandingCase>& info) { return std::string(info.param.name); });

TEST(SavePrintFormCopyTest, UnwritableCopyFailsNamingTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u"/"_s;
    // A folder under the copy's name blocks the save without relying on permissions, which would
    // not hold back a privileged user.
    ASSERT_TRUE(QDir(folder).mkdir(u"7.html"_s));
    const platform::Outcome<> saved = harvest::savePrintFormCopy(folder, u"7"_s, "x");
    ASSERT_FALSE(saved);
    // Only the start is compared; the reason after the colon is left open, as its wording may
    // differ between systems.
    EXPECT_TRUE(saved.error().startsWith(u"Не удалось сохранить печатную форму в файл "_s + folder + u"7.html: "_s))
        << saved.error().toStdString();
    // The folder under the name stays, and no partial copy is left beside it.
    EXPECT_TRUE(QFileInfo(folder + u"7.html"_s).isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{u"7.html"_s});
}

}  // namespace
