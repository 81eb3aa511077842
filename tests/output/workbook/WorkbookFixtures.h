#pragma once

#include "tests/support/WorkbookTestSupport.h"

#include <QString>

#include <vector>

namespace workbook_test {

// A table line written out in full, with the worksheet row worked out by hand.
struct FixtureLine {
    QString line;
    std::vector<Cell> row;
};

// A purchase-plan line ("223-ФЗ"): blank-led columns 1 and 8, whole numbers in
// columns 9 and 11, column 13 "03.2020" and an empty column 14.
FixtureLine PurchasePlanLine();
// A plan-schedule line ("44-ФЗ") with blank-led columns 8, 13 and 14.
FixtureLine PlanScheduleLine();
// A line of three fields.
FixtureLine ShortLine();
// A purchase-plan line whose column 5 holds quote-semicolon-quote: cut there,
// the later cells move one column right and the 25th field falls away.
FixtureLine JointInValueLine();
// Values that begin like formulas: "=", "+", "-", "@".
FixtureLine FormulaLikeLine();

// The header and the five lines above, in this order.
std::vector<FixtureLine> MixedTable();

}  // namespace workbook_test
