/*
 * Turns the argument list into an Options value in one pass from left to right, then checks the
 * comparison options against each other. Each option is looked up in a table whose kind decides
 * whether it takes a value, and a setter for that kind stores the result by name. The first error
 * ends the parse with its message, while a help or version flag ends it successfully and skips the
 * rest, the final check included. The names gathered on the way let that check refuse harvest
 * options beside --to. The help text is a fixed string, independent of the option table.
 */
#include "cli/CommandLine.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// A whole number written with digits only (no sign, no blanks), at most max.
std::optional<int> wholeNumber(QStringView text, int max)
{
    // Nine digits give at most 999999999, which fits a 32-bit int, so the loop below cannot
    // overflow. Leading zeros count too: "0000002024" has ten characters and is refused.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        // Compared with the ASCII digits rather than by Unicode class, so digits of other scripts
        // are refused and the subtraction below gives 0 to 9.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // "2024" builds up as 2, 20, 202, 2024.
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

// "FROM-TO" or a single "YEAR"; a failure says why not.
platform::Outcome<> parseYears(const QString& text, Options& options)
{
    // Splits at the first dash; without one, both ends view the whole text, so "2025" means 2025
    // to 2025. Malformed input needs no check of its own: "-2025" leaves an empty first half and
    // "2024-2025-2026" leaves "2025-2026" as the second, and wholeNumber refuses both.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    const QStringView from = dash < 0 ? QStringView(text) : QStringView(text).left(dash);
    const QStringView to = dash < 0 ? QStringView(text) : QStringView(text).mid(dash + 1);
    const std::optional<int> yearFrom = wholeNumber(from, kMaxYear);
    const std::optional<int> yearTo = wholeNumber(to, kMaxYear);
    if (!yearFrom || !yearTo) {
        // The user's text is inserted last, so a "%1" typed in it is not taken for a placeholder.
        return platform::failed(
            u"--years: expected FROM-TO or YEAR, years from 0 to %1 (e.g. 2024-2026), not \"%2\""_s.arg(kMaxYear).arg(
                text));
    }
    // Equal years pass and mean a single year.
    if (*yearFrom > *yearTo)
        return platform::failed(u"--years: the first year %1 is after the last year %2"_s.arg(*yearFrom).arg(*yearTo));
    // Written only after both ends have passed, so a refused value leaves the earlier years
    // untouched.
    options.yearFrom = *yearFrom;
    options.yearTo = *yearTo;
    return {};
}

// Both 0 and the maximum are accepted. Signs, fractions and empty text, such as "-5" or "1.5", are
// refused by wholeNumber.
platform::Outcome<> parseInterval(const QString& text, Options& options)
{
    const std::optional<int> seconds = wholeNumber(text, kMaxIntervalSeconds);
    if (!seconds) {
        return platform::failed(
            u"--interval: expected whole seconds from 0 to %1, not \"%2\""_s.arg(kMaxIntervalSeconds).arg(text));
    }
    options.intervalSeconds = *seconds;
    return {};
}

// A Flag is refused when written with '='; a Value takes the text after '=' or else the whole next
// argument.
enum class Kind { Flag, Value };

// The kind sends an option to applyFlag or applyValue, which match the name again. A new entry
// therefore needs a branch there as well, or it is accepted without any effect.
struct OptionSpec {
    QLatin1StringView name;
    Kind kind = Kind::Flag;
};

// Every option the command line knows.
constexpr OptionSpec kOptions[] = {
    {QLatin1StringView("--keys"), Kind::Value},         {QLatin1StringView("--subjects"), Kind::Value},
    {QLatin1StringView("--no-structured"), Kind::Flag}, {QLatin1StringView("--no-unstructured"), Kind::Flag},
    {QLatin1StringView("--no-44fz"), Kind::Flag},       {QLatin1StringView("--no-223fz"), Kind::Flag},
    {QLatin1StringView("--years"), Kind::Value},        {QLatin1StringView("--interval"), Kind::Value},
    {QLatin1StringView("--dir"), Kind::Value},          {QLatin1StringView("--no-workbook"), Kind::Flag},
    {QLatin1StringView("--no-open"), Kind::Flag},       {QLatin1StringView("-q"), Kind::Flag},
    {QLatin1StringView("--quiet"), Kind::Flag},         {QLatin1StringView("-h"), Kind::Flag},
    {QLatin1StringView("--help"), Kind::Flag},          {QLatin1StringView("--version"), Kind::Flag},
    {QLatin1StringView("--resume"), Kind::Value},       {QLatin1StringView("--strict"), Kind::Flag},
    {QLatin1StringView("--compare"), Kind::Value},      {QLatin1StringView("--to"), Kind::Value},
    {QLatin1StringView("--compare-last"), Kind::Flag},
};

// What a comparison of two tables (--to) cannot be given with: the options of a harvest.
constexpr QLatin1StringView kHarvestOptions[] = {
    QLatin1StringView("--keys"),    QLatin1StringView("--subjects"),        QLatin1StringView("--no-structured"),
    QLatin1StringView("--no-44fz"), QLatin1StringView("--no-unstructured"), QLatin1StringView("--no-223fz"),
    QLatin1StringView("--years"),   QLatin1StringView("--interval"),        QLatin1StringView("--dir"),
    QLatin1StringView("--resume"),  QLatin1StringView("--strict"),          QLatin1StringView("--compare-last"),
};

// --compare OLD and --compare-last name two tables to compare with: one only.
// --to compares two tables without a harvest: it needs --compare and takes no
// key phrases and no option of a harvest.
platform::Outcome<> checkComparisonOnly(const Options& options)
{
    // Checked before the --to rules, so it holds for a harvest too.
    if (options.compareLast && !options.compareTable.isEmpty())
        return platform::failed(
            u"--compare OLD and --compare-last exclude each other: give one table to compare with"_s);
    if (options.compareTo.isEmpty())
        return {};
    if (options.compareTable.isEmpty())
        return platform::failed(u"--to needs --compare OLD: the table to compare with"_s);
    // Counts the arguments, not their content: even a blank key phrase is refused here.
    if (!options.keyPhrases.isEmpty())
        return platform::failed(u"--to compares two tables without harvesting: no key phrases are taken"_s);
    // Goes by the names given, not by the values, because an option may repeat its default:
    // "--interval 0" leaves intervalSeconds as it was but is still refused. When several were
    // given, the message names the one that comes first in kHarvestOptions.
    for (const QLatin1StringView name : kHarvestOptions) {
        if (options.given.names.contains(name))
            return platform::failed(u"--to compares two tables without harvesting: "_s + name + u" is not taken"_s);
    }
    return {};
}

// Matches the whole name, case included, so abbreviations such as "--key" are not found. The
// pointer refers to the static table and stays valid; null means an unknown option.
const OptionSpec* findOption(QStringView name)
{
    for (const OptionSpec& spec : kOptions) {
        if (name == spec.name)
            return &spec;
    }
    return nullptr;
}

// Applies a flag option; returns false when the option ends the parse (help, version).
bool applyFlag(QStringView name, Options& options)
{
    // Each branch sets a fixed value, so repeating a flag changes nothing and the order of
    // different flags does not matter, except for those that set the action.
    if (name == u"--no-structured")
        options.structured = false;
    else if (name == u"--no-unstructured")
        options.notStructured = false;
    else if (name == u"--no-44fz")
        options.fz44 = false;
    else if (name == u"--no-223fz")
        options.fz223 = false;
    else if (name == u"--no-workbook")
        options.makeWorkbook = false;
    else if (name == u"--no-open")
        options.openWorkbook = false;
    else if (name == u"-q" || name == u"--quiet")
        options.quiet = true;
    else if (name == u"--strict")
        options.strict = true;
    else if (name == u"--compare-last")
        options.compareLast = true;
    else if (name == u"-h" || name == u"--help")
        options.action = Options::Action::Help;
    else if (name == u"--version")
        options.action = Options::Action::Version;
    // The caller stops at the first false, so the action is still Run whenever a further flag
    // arrives here.
    return options.action == Options::Action::Run;
}

// Stores the value of one option. Key and subject files add up over repeated options, while for
// the others the last one wins: "--dir=a --dir=b" leaves "b".
platform::Outcome<> applyValue(QStringView name, const QString& value, Options& options)
{
    // Years and interval come before the check for an empty value because their own parsers refuse
    // empty text with a message that also tells the expected form.
    if (name == u"--years")
        return parseYears(value, options);
    if (name == u"--interval")
        return parseInterval(value, options);
    // An empty name has to stop here: in Options an empty folder means the current one, and an
    // empty compareTable or compareTo means that the option was not given.
    if (value.isEmpty())
        return platform::failed(name.toString() + u": the value is empty"_s);
    if (name == u"--keys")
        options.keyFiles.append(value);
    else if (name == u"--subjects")
        options.subjectFiles.append(value);
    else if (name == u"--dir")
        options.folder = value;
    else if (name == u"--resume")
        options.resumeTable = value;
    else if (name == u"--compare")
        options.compareTable = value;
    else if (name == u"--to")
        options.compareTo = value;
    return {};
}

}  // namespace

platform::Outcome<Options> parseCommandLine(const QStringList& arguments, int currentYear)
{
    Options options;
    // Defaults go in before the loop so that --years can replace both: for 2025 they are 2024 and
    // 2026, and "--years 2025" makes both 2025.
    options.yearFrom = currentYear - 1;
    options.yearTo = currentYear + 1;

    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A lone "-" counts as a key phrase, and so does an empty argument, as it does not start
        // with a dash. Once the options have ended, even "--help" is a phrase.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == u"-"_s) {
            options.keyPhrases.append(argument);
            continue;
        }
        // Only the first "--" is dropped; a second one is caught by the test above and becomes a
        // key phrase.
        if (argument == u"--"_s) {
            optionsEnded = true;
            continue;
        }
        // "--name=value" carries its value; a short option never does.
        const qsizetype equals = argument.startsWith(u"--"_s) ? argument.indexOf(QLatin1Char('=')) : -1;
        // Cut at the first '=', so "--dir=a=b" gives the value "a=b". "-q=1" is looked up whole
        // and is therefore unknown. The view points into the argument list, which outlives it.
        const QStringView name = equals < 0 ? QStringView(argument) : QStringView(argument).left(equals);
        const OptionSpec* spec = findOption(name);
        if (spec == nullptr)
            return platform::failed(u"unknown option "_s + name.toString());
        // Kept as typed, so "-q" and "--quiet" stay different names, and a repeated option is
        // listed each time.
        options.given.names.append(name.toString());

        if (spec->kind == Kind::Flag) {
            if (equals >= 0)
                return platform::failed(name.toString() + u" takes no value"_s);
            // Help or version returns at once, so only errors to its left count: "--help --bogus"
            // succeeds, "--bogus --help" fails.
            if (!applyFlag(name, options))
                return options;
            continue;
        }

        QString value;
        if (equals >= 0) {
            // "--dir=" gives an empty value, which applyValue refuses; the next argument is not
            // taken instead.
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Taken whatever it looks like: "--dir --quiet" makes "--quiet" the folder. Advancing
            // i keeps the loop from reading the value again as a key phrase or an option.
            value = arguments.at(++i);
        } else {
            return platform::failed(name.toString() + u" needs a value"_s);
        }
        const platform::Outcome<> applied = applyValue(name, value, options);
        if (!applied)
            return platform::failed(applied.error());
    }
    // Has to wait for the end of the loop, since options may come in any order: "--to b.csv
    // --compare a.csv" is valid, though --compare is still unset when --to is read.
    const platform::Outcome<> comparison = checkComparisonOnly(options);
    if (!comparison)
        return platform::failed(comparison.error());
    return options;
}

// Written by hand rather than built from kOptions or the limits, so a change to an option, a
// default or an exit status has to be made here as well.
QString helpText()
{
    // In this raw string quotes and line breaks stand as they are, but a closing parenthesis
    // directly followed by a double quote would end it early.
    return uR"(Usage: plan-harvester-cli [options] [KEY_PHRASE ...]

Harvests procurement plans from the portal's plan registry for each key phrase
(typically a customer's taxpayer number) into the positions table
"data<tick>.csv" and the workbook "data<tick>.xlsx", without a window.

Options:
  --keys FILE          key phrases, one per line, after those given as
                       arguments (UTF-8 or UTF-16 with a byte-order mark;
                       without one, the system's 8-bit code page, or
                       Windows-1251 when the file is not valid UTF-8); may be
                       repeated
  --subjects FILE      subject words, one per line, read like --keys; turns
                       the subject filter on
  --no-structured      leave out structured plans
  --no-unstructured    leave out unstructured plans
  --no-44fz            leave out plans under 44-FZ (plan-schedules)
  --no-223fz           leave out plans under 223-FZ (purchase plans)
  --years FROM-TO      planning years (default: last year to next year);
                       a single YEAR means YEAR-YEAR
  --interval SECONDS   pause between requests (default 0)
  --dir DIR            where "proxy.txt" is read and every output is written:
                       the table, the workbook, the print-form copies and the
                       log "log-<tick>.txt" (default: the current folder;
                       created when missing)
  --resume TABLE       continue the interrupted run of TABLE (a "data<tick>.csv"
                       of an earlier run) where it stopped, with that run's key
                       phrases, subject words and filters; its folder is the
                       output folder; --interval may set another pause
  --compare OLD        after the harvest, compare its table with OLD (the
                       "data<tick>.csv" of an earlier run): see Comparing below
  --compare-last       after the harvest, compare its table with the last
                       harvest of the same key list in the output folder (see
                       Comparing below); when there is none, one log line says so
  --to NEW             with --compare OLD: compare OLD with the table NEW
                       instead of harvesting (no key phrases, no harvest options)
  --no-workbook        write the table but make no .xlsx
  --no-open            make the .xlsx but do not open it
  -q, --quiet          no log lines on standard output, and no summary line
                       on standard error
  --strict             exit with status 4 also when the run completed with
                       warnings (see below)
  -h, --help           show this text and exit
  --version            show the version and exit
  --                   end of options: what follows are key phrases

Blank key phrases are passed over as blank lines of the key list are. The log
lines go to standard output; on a terminal a progress bar is drawn on standard
error. Ctrl+C, SIGTERM or SIGHUP stops the run as the window's Stop does (the table
keeps its lines, the log is saved); a second Ctrl+C ends at once.

Every run keeps a journal "data<tick>.journal" beside its table, so that a run
that was stopped, killed or ended by the portal or the network can be
continued with --resume: the table is cut back to the last plan finished and
written on, and together the two runs give the table of one uninterrupted run.

Comparing: a position line is the same position in both tables when its plan
kind, plan number, position and product code are the same (lines that share
them are paired in file order). The changes go to "changes-<tick>.csv" beside
the new table, in the table's format with two leading columns: "Изменение"
("добавлена", "удалена" or "изменена") and "Изменённые столбцы" (for a changed
line, the titles of the columns whose values differ, joined by "; "; the key
phrase column is not compared); then the line of the new table (added, changed)
or of the old one (removed). The log gets one line with the counts. The run's
workbook gets a second sheet "Изменения" with the same rows, changed cells
marked in yellow, the first cell of added lines green and of removed lines red.
With --to the workbook is "changes-<tick>.xlsx": the table NEW on its first
sheet, "Изменения" on its second (--no-workbook, --no-open apply). A completed
harvest is compared even when it wrote no line; a stopped or failed one is not.
Positions of plans whose data the new run is missing (requests that failed for
good) are left out of the comparison, not marked "удалена"; the log line says
how many. The last harvest of the same key list (--compare-last) is the
earlier table of the output folder whose "report-<tick>.json" says that it
completed with no data missing, with the same key phrases, subject words,
filters and portal address (the interval does not count); of several, the
one that ended last.

The TLS client certificate "01cert.pem" and its key "01key.pem" are read from
the current folder.

Environment:
  PLAN_HARVESTER_PORTAL          portal base address (scheme and host)
  PLAN_HARVESTER_CA_FILE         trust store (PEM) for the portal's certificate
  PLAN_HARVESTER_KEY_PASSPHRASE  pass phrase of "01key.pem"

At its end every run that walked plans logs a summary: per key phrase the
records the search reported, the plans collected, the plans with lines and the
lines, then a warning line for each sign that data is missing or that the
portal's pages may have changed (a print form without a positions table,
columns empty in every line of a plan, fewer search entries than reported,
requests that failed for good, a table too big to normalise). Every run writes
"report-<tick>.json" beside its log, and a last line on standard error says how
it ended.

Exit status: 0 completed, 1 failed, 2 wrong usage (or a run that --resume
cannot continue, or a table of --compare or --to that cannot be read or is not
a positions table), 3 portal under maintenance, 4 completed but data is missing
(requests failed for good; with --strict also: completed with warnings),
130 stopped.
)"_s;
}

}  // namespace cli
