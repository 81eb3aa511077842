#pragma once

#include <QString>

namespace harvest {

class RunContext;

// Fetches one purchase plan (a link holding "guid=") and writes a line of the
// positions table for each of its positions.
void ExtractPurchasePlan(RunContext& run, const QString& link, const QString& keyPhrase);

}  // namespace harvest
