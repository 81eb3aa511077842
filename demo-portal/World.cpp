/*
 * Generates a fixed set of customers and procurement plans from a base year and answers lookups
 * over it. World::generate drives one Generator, whose single random stream and sets of used
 * numbers are shared by all customers and plans, so adding, removing or moving a draw changes what
 * is generated after it. Plans refer to their customer by index, which means a customer must be
 * added before its plans are made. The lookups are linear scans that return pointers into the
 * world's own vectors, valid only while that world stays alive and unchanged.
 */
#include "World.h"

#include "Catalogue.h"
#include "Rng.h"
#include "Text.h"

#include <algorithm>
#include <set>

namespace portal {

namespace {

using catalogue::OrganisationPattern;

// Only the city is put in upper case. With n = 12, "{n}" becomes "12"; a pattern without
// placeholders comes back unchanged.
std::string fillPattern(std::string pattern, const std::string& city, int n)
{
    pattern = text::replaceAll(std::move(pattern), "{CITY}", text::upperCase(city));
    return text::replaceAll(std::move(pattern), "{n}", std::to_string(n));
}

// One draw selects the female or the male lists for all three parts, so that surname, first name
// and patronymic agree in their endings.
std::string personName(Rng& rng)
{
    using namespace catalogue;
    if (rng.chance(60))
        return rng.pick(femaleSurnames()) + " " + rng.pick(femaleFirstNames()) + " " + rng.pick(femalePatronymics());
    return rng.pick(maleSurnames()) + " " + rng.pick(maleFirstNames()) + " " + rng.pick(malePatronymics());
}

// Builds the 8-4-4-4-12 form of a random (version 4) UUID: 32 hexadecimal digits and four dashes.
std::string uuid(Rng& rng)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            out += '-';
        // The digit is drawn even at position 12, where it is then overwritten, so a UUID takes 32
        // calls of below().
        int digit = static_cast<int>(rng.below(16));
        if (i == 12)
            digit = 4;
        // The variant digit has to be 8, 9, a or b: a drawn 13 gives 8 + 1 = 9.
        if (i == 16)
            digit = 8 + digit % 4;
        out += kHex[digit];
    }
    return out;
}

// makePlan cuts the result apart by position to build its sort key, so the dd.mm.yyyy layout and a
// four-digit year have to stay.
std::string date(int year, int month, int day)
{
    return text::twoDigits(day) + "." + text::twoDigits(month) + "." + std::to_string(year);
}

// Builds customers and their plans, keeping every number unique.
class Generator {
public:
    explicit Generator(int baseYear) : m_rng(0x5EED0000ull + static_cast<std::uint64_t>(baseYear)), m_baseYear(baseYear)
    {
    }

    // Appends one customer and returns its index, which stays good when the vector grows, unlike a
    // reference. region must be a valid index into catalogue::regions(). An empty inn asks for a
    // generated one; a given one needs its full ten digits, since parts of it are cut out below.
    std::size_t addCustomer(std::vector<Customer>& customers, const OrganisationPattern& pattern, std::size_t region,
                            std::string inn)
    {
        const auto& regions = catalogue::regions();
        const auto& reg = regions[region];
        Customer c;
        c.region = region;
        c.city = m_rng.pick(reg.cities);
        // The same n and city go into both names, so the full and the short name describe one
        // organisation.
        const int n = m_rng.between(1, 60);
        c.fullName = pattern.kind + " " + fillPattern(pattern.properName, c.city, n);
        c.shortName = pattern.shortKind + " " + fillPattern(pattern.properName, c.city, n);
        c.inn = inn.empty() ? uniqueInn(reg.code) : inn;
        // Records a number given by the caller, so that later generated ones cannot repeat it. For
        // a generated number this changes nothing, as unique() has already stored it.
        m_inns.insert(c.inn);
        // The first four digits of the taxpayer number and a fixed tail: 7530000048 gives
        // 753001001.
        c.kpp = c.inn.substr(0, 4) + "01001";
        c.ogrn = "1" + std::to_string(10 + m_rng.below(10)) + reg.code + m_rng.digits(8);
        // With region code 75 and the digits 001234 this is 03753001234.
        c.organisationCode = unique(m_codes, [&] { return "03" + reg.code + "3" + m_rng.digits(6); });
        c.cardId = unique(m_cards, [&] { return std::to_string(100000 + m_rng.below(900000)); });
        c.address = "Российская Федерация, " + std::to_string(m_rng.between(600000, 690000)) + ", " + reg.name +
                    ", г. " + c.city + ", " + m_rng.pick(catalogue::streets()) + ", д. " +
                    std::to_string(m_rng.between(1, 120));
        c.contact = personName(m_rng);
        // Area code and local number make ten digits together. The code 3022 leaves six, and
        // 212345 is then written as +7 (3022) 21-23-45. The area code may have at most six digits,
        // because the last four local ones are cut off in pairs.
        const std::string local =
            std::to_string(m_rng.between(2, 9)) + m_rng.digits(9 - static_cast<int>(reg.phoneCode.size()));
        c.phone = "+7 (" + reg.phoneCode + ") " + local.substr(0, local.size() - 4) + "-" +
                  local.substr(local.size() - 4, 2) + "-" + local.substr(local.size() - 2);
        c.email = "zakupki" + std::to_string(m_rng.between(1, 999)) + "@org" + c.inn.substr(6) + ".ru";
        c.absoluteCardLink = m_rng.chance(30);
        customers.push_back(std::move(c));
        return customers.size() - 1;
    }

    // The caller stores the returned plan; customer is the index of c in the customers vector.
    // Zero or fewer positions means that a number from 3 to 40 is drawn. The seed is drawn here
    // and kept, since the positions themselves are generated from it later.
    Plan makePlan(PlanKind kind, std::size_t customer, const Customer& c, int year, int positions)
    {
        Plan p;
        p.kind = kind;
        p.customer = customer;
        p.year = year;
        p.structured = year >= m_baseYear - 2 ? m_rng.chance(92) : m_rng.chance(60);
        p.positions = positions > 0 ? positions : m_rng.between(3, 40);
        p.seed = m_rng.next();
        p.version = m_rng.between(1, 6);
        // A plan is published in the December before its planning year.
        const int pubYear = year - 1;
        p.published = date(pubYear, 12, m_rng.between(1, 28));
        // Changes run through the planning year, never past the base year's early December.
        const int modYear = std::min(year, m_baseYear);
        const int modMonth = modYear == m_baseYear ? m_rng.between(1, 11) : m_rng.between(1, 12);
        const int modDay = m_rng.between(1, 28);
        // A plan for the year after the base year gets a date in the base year's December. The
        // month and day drawn above are not used then, but they have still advanced the stream.
        p.modified = year > m_baseYear ? date(pubYear, 12, m_rng.between(2, 10)) : date(modYear, modMonth, modDay);
        // Turns the date round so that keys compare in date order: 07.03.2024 becomes 20240307.
        p.modifiedKey = std::stoi(p.modified.substr(6, 4) + p.modified.substr(3, 2) + p.modified.substr(0, 2));
        if (kind == PlanKind::PurchasePlan) {
            p.number = unique(m_numbers, [&] { return "22" + m_rng.digits(8); });
            p.guid = uuid(m_rng);
            // The first status fills two of the three slots, which gives it more weight in the
            // pick.
            static const std::vector<std::string> kStatuses = {"Размещен", "Размещен", "Размещена новая редакция"};
            p.status = m_rng.pick(kStatuses);
        } else {
            // The maker yields the same string on every try, for example 202403753001234001, so
            // unique() would never return for a second plan-schedule of the same customer and
            // year. Callers must ask for each such pair once.
            p.number = unique(m_numbers, [&] { return std::to_string(year) + c.organisationCode + "001"; });
            p.printFormId = unique(m_printForms, [&] { return std::to_string(100000000 + m_rng.below(800000000)); });
            static const std::vector<std::string> kStatuses = {"Размещен", "Размещен", "Утвержден"};
            p.status = m_rng.pick(kStatuses);
        }
        p.absoluteLink = m_rng.chance(40);
        return p;
    }

    // Two digits of region code and seven drawn ones make the nine that the check digit is
    // computed from.
    std::string uniqueInn(const std::string& regionCode)
    {
        return unique(m_inns, [&] { return withInnCheckDigit(regionCode + m_rng.digits(7)); });
    }

    // Hands out the generator's own stream by reference. A copy would repeat the values that the
    // generator draws next.
    Rng& rng() { return m_rng; }

private:
    // Draws until a value is new to seen and stores it there. This ends only if make can still
    // produce an unused value.
    template <class Make>
    std::string unique(std::set<std::string>& seen, Make make)
    {
        for (;;) {
            std::string value = make();
            if (seen.insert(value).second)
                return value;
        }
    }

    Rng m_rng;
    int m_baseYear;
    std::set<std::string> m_inns, m_codes, m_cards, m_numbers, m_printForms;
};

}  // namespace

// Each digit is multiplied by its weight, and the sum is taken modulo 11, then modulo 10, so that
// a remainder of 10 becomes 0. For 753000004 the sum is 14 + 20 + 30 + 32 = 96, 96 % 11 = 8, and
// the result is 7530000048. The input must consist of digits.
std::string withInnCheckDigit(std::string_view nineDigits)
{
    static const int kWeights[9] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
    int sum = 0;
    for (std::size_t i = 0; i < 9 && i < nineDigits.size(); ++i)
        sum += kWeights[i] * (nineDigits[i] - '0');
    return std::string(nineDigits) + static_cast<char>('0' + (sum % 11) % 10);
}

World World::generate(int baseYear)
{
    World world;
    world.m_baseYear = baseYear;
    Generator gen(baseYear);
    Rng& rng = gen.rng();
    const auto& patterns = catalogue::organisations();
    // Both fixed customers take their region code, city and address from this entry of
    // catalogue::regions(), so reordering that list changes them.
    const std::size_t zabaikalie = 0;

    // The demo customer: both plan kinds, two of each in the window's default year range.
    const OrganisationPattern demoPattern{"ГОСУДАРСТВЕННОЕ АВТОНОМНОЕ УЧРЕЖДЕНИЕ ЗДРАВООХРАНЕНИЯ", "ГАУЗ",
                                          "\"КРАЕВОЙ ЦЕНТР РЕАБИЛИТАЦИИ \"СОСНОВЫЙ БОР\"", true, true};
    const std::size_t demo = gen.addCustomer(world.m_customers, demoPattern, zabaikalie, std::string(kDemoInn));
    for (const int year : {baseYear - 3, baseYear - 1, baseYear})
        world.m_plans.push_back(
            gen.makePlan(PlanKind::PurchasePlan, demo, world.m_customers[demo], year, rng.between(4, 12)));
    for (const int year : {baseYear - 2, baseYear - 1, baseYear})
        world.m_plans.push_back(
            gen.makePlan(PlanKind::PlanSchedule, demo, world.m_customers[demo], year, rng.between(5, 14)));

    // The big customer: one plan-schedule of thousands of positions, and a small one.
    const OrganisationPattern bigPattern{"ГОСУДАРСТВЕННОЕ КАЗЕННОЕ УЧРЕЖДЕНИЕ", "ГКУ",
                                         "\"ЦЕНТР ОБЕСПЕЧЕНИЯ ДЕЯТЕЛЬНОСТИ УЧРЕЖДЕНИЙ ЗДРАВООХРАНЕНИЯ\"", false, true};
    const std::size_t big = gen.addCustomer(world.m_customers, bigPattern, zabaikalie, std::string(kBigInn));
    world.m_plans.push_back(gen.makePlan(PlanKind::PlanSchedule, big, world.m_customers[big], baseYear, kBigPositions));
    // The 0 leaves the number of positions to makePlan.
    world.m_plans.push_back(gen.makePlan(PlanKind::PlanSchedule, big, world.m_customers[big], baseYear - 1, 0));

    // Everyone else.
    for (int i = 0; i < 40; ++i) {
        // Patterns are used in turn and start again when they run out; the list must not be empty.
        const auto& pattern = patterns[static_cast<std::size_t>(i) % patterns.size()];
        const std::size_t region = rng.below(catalogue::regions().size());
        const std::size_t index = gen.addCustomer(world.m_customers, pattern, region, {});
        for (int year = baseYear - 3; year <= baseYear + 1; ++year) {
            const int chance = year > baseYear ? 25 : 70;
            // The pattern is tested before the draw, so a kind that the organisation does not have
            // takes nothing from the stream. A customer can end up without plans.
            if (pattern.planSchedules && rng.chance(chance))
                world.m_plans.push_back(gen.makePlan(PlanKind::PlanSchedule, index, world.m_customers[index], year, 0));
            if (pattern.purchasePlans && rng.chance(chance))
                world.m_plans.push_back(gen.makePlan(PlanKind::PurchasePlan, index, world.m_customers[index], year, 0));
        }
    }
    return world;
}

// The kind test matters because plan-schedules have an empty guid, which an empty argument would
// otherwise match.
const Plan* World::purchasePlanByGuid(std::string_view guid) const
{
    for (const Plan& p : m_plans)
        if (p.kind == PlanKind::PurchasePlan && p.guid == guid)
            return &p;
    return nullptr;
}

// Purchase plans share the set of used numbers, but the kind test makes one of their numbers give
// nullptr here.
const Plan* World::planScheduleByNumber(std::string_view number) const
{
    for (const Plan& p : m_plans)
        if (p.kind == PlanKind::PlanSchedule && p.number == number)
            return &p;
    return nullptr;
}

const Plan* World::planScheduleByPrintForm(std::string_view printFormId) const
{
    for (const Plan& p : m_plans)
        if (p.kind == PlanKind::PlanSchedule && p.printFormId == printFormId)
            return &p;
    return nullptr;
}

const Customer* World::customerByCode(std::string_view code) const
{
    for (const Customer& c : m_customers)
        if (c.organisationCode == code)
            return &c;
    return nullptr;
}

const Customer* World::customerByCard(std::string_view cardId) const
{
    for (const Customer& c : m_customers)
        if (c.cardId == cardId)
            return &c;
    return nullptr;
}

// The result keeps the order of m_plans and does not sort by date. The pointers belong to this
// world.
std::vector<const Plan*> World::find(std::string_view phrase) const
{
    std::vector<const Plan*> found;
    // A phrase of digits alone is compared with whole numbers and never searched for in names, so
    // 7530 does not find 7530000048.
    const bool digits =
        !phrase.empty() && std::all_of(phrase.begin(), phrase.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Phrase and names go through the same fold, which is what makes letter case irrelevant; the
    // phrase needs it only once.
    const std::string folded = text::foldCase(phrase);
    for (const Plan& p : m_plans) {
        const Customer& c = m_customers[p.customer];
        bool match = phrase.empty();
        if (!match && digits)
            match = c.inn == phrase || c.organisationCode == phrase || p.number == phrase;
        if (!match && !digits)
            match = text::foldCase(c.fullName).find(folded) != std::string::npos ||
                    text::foldCase(c.shortName).find(folded) != std::string::npos;
        if (match)
            found.push_back(&p);
    }
    return found;
}

}  // namespace portal
