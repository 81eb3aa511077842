/*
 * Checks the command-line parser, which takes an argument list and the current year and gives
 * either an Options value or one error text. Two tables drive it: accepted cases start from the
 * defaults, are changed by Expected() and are compared as Options values, while rejected cases are
 * compared by their exact message. Single tests cover the default years for another current year
 * and the content of the help text.
 */
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;
using cli::Options;
using cli::parseCommandLine;

namespace {

// Handed to the parser in place of the clock's year, so the tables hold in whatever year the tests
// run. Expected() writes out the neighbouring years 2024 and 2026, so the two must be changed
// together.
constexpr int kThisYear = 2025;

// The options with the defaults of kThisYear, changed by edit.
Options Expected(const std::function<void(Options&)>& edit)
{
    // The other fields keep the defaults that Options gives itself; the years are set here because
    // theirs depend on the current year. edit runs last, so a case can still replace them, as
    // YearRange does.
    Options o;
    o.yearFrom = 2024;
    o.yearTo = 2026;
    edit(o);
    return o;
}

// One accepted command line. name becomes part of the GoogleTest name, so it must be unique within
// the table and made of letters and digits. expected is a full Options value, so a case also
// states that the fields it doesn't edit keep their defaults.
struct ParseCase {
    const char* name;
    QStringList arguments;
    Options expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it, a parameter would be printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state; it only ties the parameter type to the tests and the table below.
class ParseAccepts : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseAccepts, GivesTheOptions)
{
    const ParseCase& c = GetParam();
    const platform::Outcome<Options> result = parseCommandLine(c.arguments, kThisYear);
    // Stops the case on an error, since there is an Options value to compare only after success.
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    const Options& got = result.value();
    // These fields are compared one by one first because a mismatch then shows both values; the
    // comparison of the whole at the end can only report false.
    EXPECT_EQ(got.keyPhrases, c.expected.keyPhrases);
    EXPECT_EQ(got.keyFiles, c.expected.keyFiles);
    EXPECT_EQ(got.subjectFiles, c.expected.subjectFiles);
    EXPECT_EQ(got.yearFrom, c.expected.yearFrom);
    EXPECT_EQ(got.yearTo, c.expected.yearTo);
    EXPECT_EQ(got.folder, c.expected.folder);
    EXPECT_TRUE(got == c.expected);
}

// Besides the plain forms, the table fixes how values are taken: an option that needs one takes
// the next argument even when it begins with a dash, so --dir -odd gives the folder -odd. A
// repeated --dir replaces the earlier folder.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParseAccepts,
    ::testing::Values(
        ParseCase{"NothingGivesTheDefaults", {}, Expected([](Options&) {})},
        ParseCase{"OneKeyPhrase", {u"7530000048"_s}, Expected([](Options& o) { o.keyPhrases = {u"7530000048"_s}; })},
        ParseCase{"BlankPhrasesAreKeptUntrimmed", {u"a"_s, u""_s, u" b "_s, u"   "_s}, Expected([](Options& o) {
                      // Four arguments give four phrases: the parser neither trims nor drops blank
                      // ones.
                      o.keyPhrases = {u"a"_s, u""_s, u" b "_s, u"   "_s};
                  })},
        ParseCase{"KeysFileAndPhrases", {u"--keys"_s, u"k.txt"_s, u"x"_s}, Expected([](Options& o) {
                      // --keys uses up k.txt, so only x is left as a phrase.
                      o.keyFiles = {u"k.txt"_s};
                      o.keyPhrases = {u"x"_s};
                  })},
        ParseCase{"KeysRepeatedInBothForms", {u"--keys=k1.txt"_s, u"--keys"_s, u"k2.txt"_s}, Expected([](Options& o) {
                      // Repeated key files add up in the order given, whichever form each one
                      // uses.
                      o.keyFiles = {u"k1.txt"_s, u"k2.txt"_s};
                  })},
        ParseCase{"ValueAfterEqualsMayHoldEquals", {u"--keys=a=b.txt"_s}, Expected([](Options& o) {
                      // Only the first equals sign separates name and value.
                      o.keyFiles = {u"a=b.txt"_s};
                  })},
        ParseCase{
            "SubjectsFile", {u"--subjects"_s, u"s.txt"_s}, Expected([](Options& o) { o.subjectFiles = {u"s.txt"_s}; })},
        ParseCase{"FilterSwitchesOff",
                  {u"--no-structured"_s, u"--no-unstructured"_s, u"--no-44fz"_s, u"--no-223fz"_s},
                  Expected([](Options& o) {
                      // The switches are independent, and the parser accepts all four together
                      // even though every filter is then off.
                      o.structured = false;
                      o.notStructured = false;
                      o.fz44 = false;
                      o.fz223 = false;
                  })},
        ParseCase{"OneLawOff", {u"--no-44fz"_s}, Expected([](Options& o) { o.fz44 = false; })},
        ParseCase{"YearRange", {u"--years"_s, u"2020-2022"_s}, Expected([](Options& o) {
                      o.yearFrom = 2020;
                      o.yearTo = 2022;
                  })},
        ParseCase{"SingleYear", {u"--years=2023"_s}, Expected([](Options& o) {
                      // A lone year is a range of one, so it sets both ends.
                      o.yearFrom = 2023;
                      o.yearTo = 2023;
                  })},
        ParseCase{"YearZeroAsTheSpinBoxAllows", {u"--years"_s, u"0-9999"_s}, Expected([](Options& o) {
                      // Both ends of the allowed range are included; 10000 is refused in the table
                      // of rejected cases.
                      o.yearFrom = 0;
                      o.yearTo = 9999;
                  })},
        ParseCase{"Interval", {u"--interval"_s, u"5"_s}, Expected([](Options& o) { o.intervalSeconds = 5; })},
        ParseCase{
            "IntervalAtItsLimit", {u"--interval=86400"_s}, Expected([](Options& o) { o.intervalSeconds = 86400; })},
        ParseCase{"Folder", {u"--dir"_s, u"out"_s}, Expected([](Options& o) { o.folder = u"out"_s; })},
        ParseCase{
            "FolderThatLooksLikeAnOption", {u"--dir"_s, u"-odd"_s}, Expected([](Options& o) { o.folder = u"-odd"_s; })},
        ParseCase{"LastFolderWins", {u"--dir=a"_s, u"--dir=b"_s}, Expected([](Options& o) { o.folder = u"b"_s; })},
        ParseCase{"OutputSwitches", {u"--no-workbook"_s, u"--no-open"_s, u"-q"_s}, Expected([](Options& o) {
                      o.makeWorkbook = false;
                      o.openWorkbook = false;
                      o.quiet = true;
                  })},
        ParseCase{"LongQuiet", {u"--quiet"_s}, Expected([](Options& o) { o.quiet = true; })},
        ParseCase{"Strict", {u"--strict"_s, u"a"_s}, Expected([](Options& o) {
                      o.strict = true;
                      o.keyPhrases = {u"a"_s};
                  })},
        ParseCase{"DoubleDashEndsOptions", {u"a"_s, u"--"_s, u"--keys"_s, u"-x"_s, u"--"_s}, Expected([](Options& o) {
                      // Only the first -- is a separator. Of the five arguments four remain as
                      // phrases, the second -- among them.
                      o.keyPhrases = {u"a"_s, u"--keys"_s, u"-x"_s, u"--"_s};
                  })},
        ParseCase{"LoneDashIsAPhrase", {u"-"_s}, Expected([](Options& o) { o.keyPhrases = {u"-"_s}; })},
        ParseCase{"OptionsBetweenPhrases", {u"a"_s, u"-q"_s, u"b"_s}, Expected([](Options& o) {
                      // -q takes no value, so b stays a phrase.
                      o.keyPhrases = {u"a"_s, u"b"_s};
                      o.quiet = true;
                  })},
        ParseCase{"ShortHelp", {u"x"_s, u"-h"_s}, Expected([](Options& o) {
                      // Phrases read before -h are kept in the result; only the action changes.
                      o.keyPhrases = {u"x"_s};
                      o.action = Options::Action::Help;
                  })},
        ParseCase{"HelpEndsTheParse", {u"--help"_s, u"--bogus"_s}, Expected([](Options& o) {
                      // Nothing after --help is examined, so the unknown option gives no error.
                      // ErrorBeforeHelpWins checks the opposite order.
                      o.action = Options::Action::Help;
                  })},
        ParseCase{"Version", {u"--version"_s}, Expected([](Options& o) { o.action = Options::Action::Version; })},
        ParseCase{"CompareAfterTheHarvest", {u"--compare"_s, u"data1.csv"_s, u"a"_s}, Expected([](Options& o) {
                      // Without --to, --compare goes together with key phrases: it uses up
                      // data1.csv, and a is left as a phrase.
                      o.compareTable = u"data1.csv"_s;
                      o.keyPhrases = {u"a"_s};
                  })},
        ParseCase{"CompareWithTheLastHarvest", {u"a"_s, u"--compare-last"_s}, Expected([](Options& o) {
                      o.compareLast = true;
                      o.keyPhrases = {u"a"_s};
                  })},
        ParseCase{"CompareTwoTables",
                  {u"--compare=old.csv"_s, u"--to"_s, u"new.csv"_s, u"--no-open"_s, u"-q"_s},
                  Expected([](Options& o) {
                      // With --to, the switches for opening the workbook and for quiet output are
                      // still accepted, whereas --dir, --resume and key phrases are refused.
                      o.compareTable = u"old.csv"_s;
                      o.compareTo = u"new.csv"_s;
                      o.openWorkbook = false;
                      o.quiet = true;
                  })}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// A second current year shows that the range moves with the argument: 2000 gives 1999 to 2001,
// which a fixed 2024 to 2026 would fail.
TEST(CommandLine, DefaultYearsFollowTheCurrentYear)
{
    const platform::Outcome<Options> result = parseCommandLine({}, 2000);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().yearFrom, 1999);
    EXPECT_EQ(result.value().yearTo, 2001);
}

// One refused command line. message is the complete error text, so a change of wording in the
// parser has to be repeated here.
struct RejectCase {
    const char* name;
    QStringList arguments;
    QString message;
};

void PrintTo(const RejectCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(ParseRejects, WithAClearMessage)
{
    const RejectCase& c = GetParam();
    const platform::Outcome<Options> result = parseCommandLine(c.arguments, kThisYear);
    ASSERT_FALSE(result.ok());
    // Compared as std::string so that GoogleTest prints a mismatch as readable text.
    EXPECT_EQ(result.error().toStdString(), c.message.toStdString());
}

// The refused value is put in for %1 exactly as typed, between quotes that make blanks visible:
// "2024-" ends the message with not "2024-".
const QString kBadYears = u"--years: expected FROM-TO or YEAR, years from 0 to 9999 (e.g. 2024-2026), not \"%1\""_s;
// The upper limit is inclusive: 86400 is among the accepted cases and 86401 is refused.
// 99999999999, which doesn't fit in 32 bits, must give this same message and not a wrapped number.
const QString kBadInterval = u"--interval: expected whole seconds from 0 to 86400, not \"%1\""_s;

// An empty value has a general message for files and folders, but --years= and --interval= answer
// with their own format text. A reversed range such as 2026-2024 is well formed and so has a
// message of its own. --interval -1 is reported as a bad value, not as an unknown option, because
// the next argument is always taken as the value. For --bogus=1 the message leaves out the =1.
// When --compare, --to and --compare-last meet, the conflict between the two comparisons is the
// one reported.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParseRejects,
    ::testing::Values(
        RejectCase{"UnknownLongOption", {u"--bogus"_s}, u"unknown option --bogus"_s},
        RejectCase{"UnknownLongOptionWithValue", {u"--bogus=1"_s}, u"unknown option --bogus"_s},
        RejectCase{"UnknownShortOption", {u"-x"_s}, u"unknown option -x"_s},
        RejectCase{"NoBundledShortOptions", {u"-qh"_s}, u"unknown option -qh"_s},
        RejectCase{"KeysWithoutValue", {u"a"_s, u"--keys"_s}, u"--keys needs a value"_s},
        RejectCase{"EmptyKeysValue", {u"--keys="_s}, u"--keys: the value is empty"_s},
        RejectCase{"EmptySubjectsValue", {u"--subjects"_s, u""_s}, u"--subjects: the value is empty"_s},
        RejectCase{"EmptyFolder", {u"--dir"_s, u""_s}, u"--dir: the value is empty"_s},
        RejectCase{"FlagWithValue", {u"--quiet=yes"_s}, u"--quiet takes no value"_s},
        RejectCase{"YearsWithoutValue", {u"--years"_s}, u"--years needs a value"_s},
        RejectCase{"YearsReversed",
                   {u"--years"_s, u"2026-2024"_s},
                   u"--years: the first year 2026 is after the last year 2024"_s},
        RejectCase{"YearsNotDigits", {u"--years"_s, u"20x4-2025"_s}, kBadYears.arg(u"20x4-2025"_s)},
        RejectCase{"YearsNoFrom", {u"--years=-2025"_s}, kBadYears.arg(u"-2025"_s)},
        RejectCase{"YearsNoTo", {u"--years"_s, u"2024-"_s}, kBadYears.arg(u"2024-"_s)},
        RejectCase{"YearsThreeParts", {u"--years"_s, u"2024-2025-2026"_s}, kBadYears.arg(u"2024-2025-2026"_s)},
        RejectCase{"YearsWithBlank", {u"--years"_s, u" 2024-2025"_s}, kBadYears.arg(u" 2024-2025"_s)},
        RejectCase{"YearTooLarge", {u"--years"_s, u"10000"_s}, kBadYears.arg(u"10000"_s)},
        RejectCase{"YearsEmpty", {u"--years="_s}, kBadYears.arg(u""_s)},
        RejectCase{"IntervalNegative", {u"--interval"_s, u"-1"_s}, kBadInterval.arg(u"-1"_s)},
        RejectCase{"IntervalFraction", {u"--interval"_s, u"1.5"_s}, kBadInterval.arg(u"1.5"_s)},
        RejectCase{"IntervalTooLarge", {u"--interval"_s, u"86401"_s}, kBadInterval.arg(u"86401"_s)},
        RejectCase{"IntervalHuge", {u"--interval"_s, u"99999999999"_s}, kBadInterval.arg(u"99999999999"_s)},
        RejectCase{"IntervalEmpty", {u"--interval="_s}, kBadInterval.arg(u""_s)},
        RejectCase{"ErrorBeforeHelpWins", {u"--bogus"_s, u"--help"_s}, u"unknown option --bogus"_s},
        RejectCase{"EmptyCompareValue", {u"--compare="_s}, u"--compare: the value is empty"_s},
        RejectCase{
            "ToWithoutCompare", {u"--to"_s, u"new.csv"_s}, u"--to needs --compare OLD: the table to compare with"_s},
        RejectCase{"ToWithKeyPhrases",
                   {u"--compare"_s, u"old.csv"_s, u"--to"_s, u"new.csv"_s, u"7530000048"_s},
                   u"--to compares two tables without harvesting: no key phrases are taken"_s},
        RejectCase{"ToWithAHarvestOption",
                   {u"--compare"_s, u"old.csv"_s, u"--to"_s, u"new.csv"_s, u"--dir"_s, u"out"_s},
                   u"--to compares two tables without harvesting: --dir is not taken"_s},
        RejectCase{"ToWithResume",
                   {u"--resume"_s, u"data1.csv"_s, u"--compare"_s, u"old.csv"_s, u"--to"_s, u"new.csv"_s},
                   u"--to compares two tables without harvesting: --resume is not taken"_s},
        RejectCase{"CompareAndCompareLast",
                   {u"--compare"_s, u"old.csv"_s, u"--compare-last"_s, u"7530000048"_s},
                   u"--compare OLD and --compare-last exclude each other: give one table to compare with"_s},
        RejectCase{"ToWithCompareLast",
                   {u"--compare"_s, u"old.csv"_s, u"--to"_s, u"new.csv"_s, u"--compare-last"_s},
                   u"--compare OLD and --compare-last exclude each other: give one table to compare with"_s}),
    [](const ::testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

TEST(CommandLine, HelpNamesEveryOption)
{
    const QString help = cli::helpText();
    // The placeholders are part of the searched text: a bare --compare would already be found
    // inside --compare-last. EXPECT lets the loop go on, so one run reports each text that is
    // absent.
    for (const char* option :
         {"--keys FILE", "--subjects FILE", "--no-structured", "--no-unstructured", "--no-44fz", "--no-223fz",
          "--years FROM-TO", "--interval SECONDS", "--dir DIR", "--no-workbook", "--no-open", "-q, --quiet", "--strict",
          "-h, --help", "--version", "--compare OLD", "--compare-last", "--to NEW"}) {
        EXPECT_TRUE(help.contains(QLatin1StringView(option))) << option;
    }
}

TEST(CommandLine, HelpListsEveryExitStatus)
{
    const QString help = cli::helpText();
    // The search starts at this heading so that a similar phrase earlier in the help cannot
    // satisfy it.
    const QString statuses = help.mid(help.indexOf(u"Exit status:"_s));
    for (const char* status : {"0 completed", "1 failed", "2 wrong usage", "3 portal under maintenance",
                               "4 completed but data is missing", "130 stopped"}) {
        // simplified() turns each run of blanks and line breaks into one blank, so the columns and
        // wrapping of the help may change freely: "0   completed" still matches "0 completed".
        EXPECT_TRUE(statuses.simplified().contains(QLatin1StringView(status))) << status;
    }
}

}  // namespace
