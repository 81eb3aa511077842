#pragma once

#include "Catalogue.h"
#include "World.h"

#include <string>
#include <vector>

namespace portal {

// One position of a plan's print form, generated from the plan's seed.
struct Position {
    int number = 0;                             // 1-based within the plan
    std::vector<const catalogue::Item*> items;  // classification codes; plan-schedules may list several
    std::string subject;                        // markup allowed (entities)
    std::string quantity;                       // as printed: "1 500.00", "2.5"
    long long amountKopecks = 0;                // initial maximum price / total funding
    int placementYear = 0;
    int placementMonth = 1;
    int endMonth = 12;
    std::string method;              // procurement method
    bool smallBusiness = false;      // listed in the small-business section (purchase plans)
    bool currencySuffix = true;      // price followed by " Российский рубль" (purchase plans)
    bool codeTrailingBreak = false;  // code cell ends with "<br>" (plan-schedules)
    bool codeNoBreakSpace = false;   // code cell ends with "&nbsp;" (plan-schedules)
};

// The positions of a plan, the same on every call.
std::vector<Position> positionsOf(const Plan& plan);

}  // namespace portal
