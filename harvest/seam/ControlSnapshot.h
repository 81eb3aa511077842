#pragma once

#include <QStringList>

namespace harvest {

// The values of the window's input controls that a run reads, taken on the
// front end's thread when the run starts. The controls stay disabled for the
// whole run, so a snapshot reads the same as the controls would.
struct ControlSnapshot {
    // KeysMemo and Keys2Memo, one entry per line, untrimmed, as a list box holds
    // them: a line break at the very end of the text adds no empty line.
    QStringList keyLines;
    QStringList subjectLines;

    bool structured = true;     // StructuredCheckBox
    bool notStructured = true;  // NotStructuredCheckBox
    bool fz44 = true;           // FZ44CheckBox
    bool fz223 = true;          // FZ223CheckBox
    bool fz94 = false;          // FZ94CheckBox
    int yearFrom = 0;           // YearFromSpinEdit
    int yearTo = 0;             // YearToSpinEdit
    int intervalSeconds = 0;    // IntervalSpinEdit, at least 0
    bool filterKeys2 = false;   // FilterKeys2CheckBox: the subject filter

    friend bool operator==(const ControlSnapshot&, const ControlSnapshot&) = default;
};

}  // namespace harvest
