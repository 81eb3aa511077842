/*
 * Generates the positions of a plan from its seed, drawing items, quantities, prices, months and
 * formatting quirks from one random sequence. The sequence makes the result repeatable, so adding,
 * removing or reordering a draw changes what follows it.
 */
#include "Positions.h"

#include "Rng.h"
#include "Text.h"

namespace portal {

namespace {

// A quantity as the print forms write it: whole numbers with ".00", fractions
// with one or two decimals (never a ".00" inside), thousands grouped by blanks.
std::string quantityText(Rng& rng, const catalogue::Item& item, long long& value100)
{
    const long long whole = rng.between(item.quantityMin, item.quantityMax);
    if (item.fractional && rng.chance(50)) {
        // The tens digit is 1 to 9, so the fraction is never zero: 30 prints as "3" after the
        // point and 34 as "34".
        const int hundredths = rng.between(1, 9) * 10 + (rng.chance(50) ? rng.between(1, 9) : 0);
        value100 = whole * 100 + hundredths;
        std::string decimals = text::twoDigits(hundredths);
        if (decimals[1] == '0')
            decimals.pop_back();
        return text::groupThousands(whole) + "." + decimals;
    }
    value100 = whole * 100;
    return text::groupThousands(whole) + (rng.chance(85) ? ".00" : "");
}

}  // namespace

std::vector<Position> positionsOf(const Plan& plan)
{
    Rng rng(plan.seed);
    const auto& items = catalogue::items();
    const auto& methods = catalogue::purchaseMethods();
    std::vector<Position> out;
    out.reserve(static_cast<std::size_t>(plan.positions));
    for (int i = 1; i <= plan.positions; ++i) {
        Position p;
        p.number = i;
        const catalogue::Item& main = items[rng.below(items.size())];
        p.items.push_back(&main);
        if (plan.kind == PlanKind::PlanSchedule && rng.chance(18)) {
            const int extra = rng.between(1, 2);
            for (int k = 0; k < extra; ++k)
                p.items.push_back(&items[rng.below(items.size())]);
        }
        p.subject = main.subject;
        long long quantity100 = 0;
        p.quantity = quantityText(rng, main, quantity100);
        const long long unitKopecks =
            static_cast<long long>(rng.between(main.priceMin, main.priceMax)) * 100 + rng.between(0, 99);
        // The quantity is in hundredths, so 12345 kopecks times 250 (2.5 units) gives 30862, with
        // the half kopeck dropped.
        p.amountKopecks = unitKopecks * quantity100 / 100;
        if (p.amountKopecks <= 0)
            p.amountKopecks = unitKopecks;
        p.placementYear = plan.year;
        p.placementMonth = rng.between(1, 10);
        // Placement ends at month 10, which leaves at least months 11 and 12 to draw from.
        p.endMonth = rng.between(p.placementMonth + 1, 12);
        p.method = methods[rng.below(methods.size())];
        p.smallBusiness = rng.chance(30);
        p.currencySuffix = rng.chance(85);
        p.codeTrailingBreak = p.items.size() == 1 && rng.chance(15);
        // Excludes the trailing break, so a code cell gets at most one of the two endings, and
        // only with a single item.
        p.codeNoBreakSpace = p.items.size() == 1 && !p.codeTrailingBreak && rng.chance(10);
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace portal
