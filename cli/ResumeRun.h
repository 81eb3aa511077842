#pragma once

#include "cli/CommandLine.h"
#include "harvest/record/Continuation.h"
#include "harvest/seam/ControlSnapshot.h"
#include "platform/Outcome.h"

#include <QString>

// Continuing an interrupted run from the command line (--resume TABLE).
namespace cli {

struct ResumeRun {
    harvest::JournalState state;
    // The interrupted run's inputs, with the pause of --interval when given.
    harvest::ControlSnapshot controls;
    // The table's folder, absolute, with '/' at its end: the output folder.
    QString folder;
};

// What --resume continues: the journal of options.resumeTable read and checked
// (harvest::resumableRun), and the options checked against the run's inputs.
// Options that define what is harvested may be given only when they say what
// the journal says (key phrases, --keys, --subjects, the filters, --years);
// --dir may not be given (the table's folder is the output folder); --interval
// may set another pause; the other options (-q, --no-workbook, --no-open) are
// free. A failure says why the run cannot be continued; nothing is changed.
platform::Outcome<ResumeRun> resumeRun(const Options& options);

}  // namespace cli
