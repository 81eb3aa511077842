#pragma once

#include "World.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace portal {

// A hand-written plan: literal page files served at the plan's addresses and
// listed by the search for its key phrases. The folder format is described in
// demo-portal/fixtures/README.md.
struct Fixture {
    std::string name;  // the folder's name
    PlanKind kind = PlanKind::PurchasePlan;
    std::vector<std::string> keys;  // key phrases, trimmed and case-folded
    std::string guid;               // purchase plans
    std::string regNumber;          // purchase plans
    std::string planNumber;         // plan-schedules
    std::string printFormId;        // plan-schedules
    int year = 0;
    bool structured = true;
    bool absoluteLink = false;
    std::string customerName;  // shown in the search entry, raw
    std::string status = "Размещен";
    std::string modified;        // dd.mm.yyyy
    int modifiedKey = 0;         // yyyymmdd
    std::string customerTarget;  // path and query of the customer page
    std::string cardTarget;      // path and query of the card
    std::optional<std::string> planPage;
    std::optional<std::string> printForm;
    std::optional<std::string> entry;  // literal entry block for the search page
    // Pages served at an exact path and query: the customer page, the card and
    // any further "page" lines.
    std::vector<std::pair<std::string, std::string>> pages;

    // The registry number a search entry shows.
    const std::string& number() const { return kind == PlanKind::PurchasePlan ? regNumber : planNumber; }
};

class FixtureSet {
public:
    // Loads every subfolder of folder that holds a "fixture.txt". baseYear
    // resolves years written as "base", "base-1", "base+1". Throws
    // std::runtime_error naming the file and line of a malformed fixture.
    void loadFolder(const std::string& folder, int baseYear);

    const std::vector<Fixture>& fixtures() const { return m_fixtures; }

    const Fixture* purchasePlanByGuid(std::string_view guid) const;
    const Fixture* planScheduleByNumber(std::string_view number) const;
    const Fixture* planScheduleByPrintForm(std::string_view printFormId) const;
    // A page served at exactly this path and query.
    const std::string* page(std::string_view target) const;
    // Fixtures listing the (trimmed) phrase among their keys, letter case ignored.
    std::vector<const Fixture*> find(std::string_view phrase) const;

private:
    std::vector<Fixture> m_fixtures;
};

// "{{BASE}}" in a fixture's page replaced by the portal's base address.
std::string withBase(const std::string& page, const std::string& base);

}  // namespace portal
