#pragma once

#include "cli/CommandLine.h"
#include "harvest/ControlSnapshot.h"

#include <QString>

#include <optional>

// What the window's controls would hold, made from the command line.
namespace cli {

// The filters, years and interval of options; the lists empty.
ControlSnapshot FilterSnapshot(const Options& options);

// FilterSnapshot with the key phrases (the arguments, then the lines of each
// --keys file) and the subject words (the lines of each --subjects file; any
// such file turns the subject filter on). nullopt, with a message naming the
// file, when a file cannot be read.
std::optional<ControlSnapshot> RunSnapshot(const Options& options, QString& error);

}  // namespace cli
