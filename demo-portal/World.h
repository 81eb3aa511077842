#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace portal {

enum class PlanKind { PurchasePlan, PlanSchedule };

// A customer of the generated world: an organisation with its registration
// details, its page (organisation code) and its registration card.
struct Customer {
    std::string inn;  // taxpayer number, 10 digits with a valid check digit
    std::string kpp;
    std::string ogrn;
    std::string organisationCode;  // organizationCode of its page
    std::string cardId;            // cardId of its registration card
    std::string fullName;          // raw text, double quotes as written
    std::string shortName;
    std::size_t region = 0;  // index into catalogue::regions()
    std::string city;
    std::string address;
    std::string contact;  // contact person, "Surname Name Patronymic"
    std::string phone;
    std::string email;
    bool absoluteCardLink = false;  // its page links the card with the portal's full address
};

// A procurement plan of the generated world. Its positions are not stored: they
// are generated from seed whenever the print form is asked for.
struct Plan {
    PlanKind kind = PlanKind::PurchasePlan;
    std::size_t customer = 0;  // index into World::customers()
    int year = 0;              // planning year
    bool structured = true;
    std::string number;       // registry number (purchase plan) or plan number (plan-schedule)
    std::string guid;         // purchase plans only
    std::string printFormId;  // plan-schedules only
    int positions = 0;
    std::uint64_t seed = 0;
    std::string published;  // dd.mm.yyyy
    std::string modified;   // dd.mm.yyyy
    int modifiedKey = 0;    // yyyymmdd, the sort key of the search
    int version = 1;
    std::string status;
    bool absoluteLink = false;  // the search entry writes the link with the portal's full address
};

// The deterministic generated world: the same base year always gives the same
// customers and plans. Plans span base year - 3 .. base year + 1.
class World {
public:
    // Taxpayer number of the customer whose plans the demo's default key phrase finds.
    static constexpr std::string_view kDemoInn = "7530000048";
    // Taxpayer number of the customer with the very large plan-schedule.
    static constexpr std::string_view kBigInn = "7536000100";
    static constexpr int kBigPositions = 7000;

    static World generate(int baseYear);

    int baseYear() const { return m_baseYear; }
    const std::vector<Customer>& customers() const { return m_customers; }
    const std::vector<Plan>& plans() const { return m_plans; }
    const Customer& customerOf(const Plan& plan) const { return m_customers[plan.customer]; }

    const Plan* purchasePlanByGuid(std::string_view guid) const;
    const Plan* planScheduleByNumber(std::string_view number) const;
    const Plan* planScheduleByPrintForm(std::string_view printFormId) const;
    const Customer* customerByCode(std::string_view code) const;
    const Customer* customerByCard(std::string_view cardId) const;

    // Plans found by a key phrase (already trimmed): an empty phrase finds every
    // plan; digits find the customer by taxpayer number or organisation code and
    // a plan by its number; other text finds customers whose name holds it,
    // letter case ignored.
    std::vector<const Plan*> find(std::string_view phrase) const;

private:
    int m_baseYear = 0;
    std::vector<Customer> m_customers;
    std::vector<Plan> m_plans;
};

// Appends the check digit of a legal entity's taxpayer number to nine digits.
std::string withInnCheckDigit(std::string_view nineDigits);

}  // namespace portal
