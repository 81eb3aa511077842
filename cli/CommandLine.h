#pragma once

#include "platform/Outcome.h"

#include <QString>
#include <QStringList>

// The command line of plan-harvester-cli, parsed without touching the file
// system: file names are kept as given, the key files are read later.
namespace cli {

struct Options {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;

    // Key phrases given as arguments, in order, untrimmed; blank ones kept.
    QStringList keyPhrases;
    // --keys FILE, in the order given (each may be repeated).
    QStringList keyFiles;
    // --subjects FILE: the subject words; any given turns the subject filter on.
    QStringList subjectFiles;

    bool structured = true;     // --no-structured
    bool notStructured = true;  // --no-unstructured
    bool fz44 = true;           // --no-44fz
    bool fz223 = true;          // --no-223fz
    int yearFrom = 0;           // --years FROM-TO; default: the current year - 1
    int yearTo = 0;             //   ... to the current year + 1
    int intervalSeconds = 0;    // --interval SECONDS
    QString folder;             // --dir DIR; empty: the current folder
    bool makeWorkbook = true;   // --no-workbook
    bool openWorkbook = true;   // --no-open
    bool quiet = false;         // -q, --quiet
    bool strict = false;        // --strict: a completed run with warnings exits with 4
    QString resumeTable;        // --resume TABLE: continue the interrupted run of that table
    QString compareTable;       // --compare OLD: compare the new table with that earlier table
    QString compareTo;          // --to NEW: compare OLD with this table instead of harvesting
    bool compareLast = false;   // --compare-last: compare with the last harvest of the same key list
    // The options given, by name ("--years"), in the order given: what
    // --resume checks against the interrupted run. Bookkeeping of the parse,
    // not a value of the options, so two parses that give the same values
    // compare equal however they were written.
    struct Given {
        QStringList names;
        friend bool operator==(const Given& /*a*/, const Given& /*b*/) { return true; }
    } given;

    friend bool operator==(const Options&, const Options&) = default;
};

// Parses the arguments that follow the program's name; a failure is a usage
// error, one line without the program's name. currentYear gives the default
// planning years. Options take their value as the next argument or
// after '=' ("--dir=out"); "--" ends the options, so that a key phrase may
// begin with '-'.
platform::Outcome<Options> parseCommandLine(const QStringList& arguments, int currentYear);

// The text of --help.
QString helpText();

// Largest values accepted for the planning years and the interval.
inline constexpr int kMaxYear = 9999;
inline constexpr int kMaxIntervalSeconds = 86400;

}  // namespace cli
