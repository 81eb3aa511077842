#pragma once

#include <QString>

// Generated positions tables for the benchmarks of the output folder.
namespace benchsupport {

// A line as a harvest run writes it: purchase-plan and plan-schedule lines in
// turn, realistic lengths, numbers in columns 9 and 11, twenty positions a
// plan; priceStep changes the price.
QString generatedTableLine(int i, int priceStep = 0);

// The process's peak resident memory so far, in megabytes.
double peakResidentMegabytes();

}  // namespace benchsupport
