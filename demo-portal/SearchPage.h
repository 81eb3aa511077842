#pragma once

#include "Text.h"
#include "World.h"

#include <string>
#include <vector>

namespace portal {

struct Fixture;

// The registry search as asked for in the query of "/epz/orderplan/search/results.html".
struct SearchRequest {
    std::string phrase;  // searchString, decoded and trimmed
    bool fz44 = false;
    bool fz223 = false;
    bool fz94 = false;
    bool structured = false;
    bool notStructured = false;
    int yearFrom = 0;  // 0: no bound
    int yearTo = 0;
    int pageNumber = 1;

    static SearchRequest fromQuery(const std::vector<text::QueryParam>& params);

    // Law, record-type and year filters. No law box ticked means every law, and
    // likewise for the record types.
    bool accepts(PlanKind kind, bool isStructured, int year) const;
};

// One plan as a search result lists it.
struct Listing {
    PlanKind kind = PlanKind::PurchasePlan;
    std::string number;
    int year = 0;
    bool structured = true;
    int modifiedKey = 0;
    std::string block;  // the whole entry block markup
};

Listing listingOf(const World& world, const Plan& plan, const std::string& base);
Listing listingOf(const Fixture& fixture, const std::string& base);

// Orders listings as the portal does for "BY_MODIFY_DATE", newest first.
void sortListings(std::vector<Listing>& listings);

// The result page for the request: count block, the entry blocks of the asked
// page, the paginator; "Поиск не дал результатов" when nothing was found.
std::string renderSearchPage(const SearchRequest& request, const std::vector<Listing>& found, std::size_t pageSize);

}  // namespace portal
