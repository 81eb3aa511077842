#pragma once

#include "cli/CommandLine.h"
#include "harvest/seam/ControlSnapshot.h"
#include "platform/Outcome.h"

#include <QString>

// What the window's controls would hold, made from the command line.
namespace cli {

// The filters, years and interval of options; the lists empty.
harvest::ControlSnapshot filterSnapshot(const Options& options);

// FilterSnapshot with the key phrases (the arguments, then the lines of each
// --keys file) and the subject words (the lines of each --subjects file; any
// such file turns the subject filter on). A failure names the file that
// cannot be read.
platform::Outcome<harvest::ControlSnapshot> runSnapshot(const Options& options);

}  // namespace cli
