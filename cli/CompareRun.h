#pragma once

#include "cli/CommandLine.h"
#include "harvest/run/uScraper.h"
#include "harvest/seam/ControlSnapshot.h"
#include "platform/Outcome.h"

#include <cstdio>

// Comparing positions tables from the command line: --compare OLD or
// --compare-last after a harvest, and --compare OLD --to NEW without one.
namespace cli {

// The harvest run's table step for --compare OLD: compares the run's table
// with OLD, writes the changes file beside the table and logs the summary
// line; its changes go to the workbook's second sheet. OLD is checked first
// (it can be read and is a positions table), so that a wrong OLD stops
// before the harvest, with the failure's message. Without --compare, an empty
// step.
platform::Outcome<harvest::TScraper::TableStep> harvestComparison(const Options& options);

// The harvest run's table step: with --compare-last the comparison with the
// last harvest of the run's key list (inputs) against portal in the run's
// folder, else compare (harvestComparison's step).
harvest::TScraper::TableStep harvestTableStep(const Options& options, const harvest::TScraper::TableStep& compare,
                                              const harvest::ControlSnapshot& inputs, const QString& portal);

// --compare OLD --to NEW: compares the two tables, writes "changes-<tick>.csv"
// beside NEW and, unless --no-workbook, the workbook "changes-<tick>.xlsx"
// (NEW on its first sheet, the changes on "Изменения"), opened unless
// --no-open. Timestamped log lines go to out (unless quiet), failures to err.
// Returns the exit status: 0 done, 2 when a table cannot be read or is not a
// positions table, 1 when the changes or the workbook cannot be written.
int compareTables(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace cli
