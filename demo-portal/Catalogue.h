#pragma once

#include <string>
#include <vector>

// The vocabulary the generated world is made of: goods and services with their
// classification codes, organisation kinds, places and people's names. All texts
// are UTF-8; subjects may hold the entities the portal writes (&quot;, &laquo;).
namespace portal::catalogue {

struct Item {
    std::string okpd;      // product classification code, "26.20.11.110"
    std::string okpdName;  // its name
    std::string okved;     // economic activity code, "26.20"
    std::string subject;   // subject of a contract, markup allowed
    std::string unitCode;  // unit of measure code; empty: unit shown in one merged cell
    std::string unit;      // unit of measure name
    int priceMin;          // roubles per unit
    int priceMax;
    int quantityMin;
    int quantityMax;
    bool fractional;  // quantities with a fraction (litres, tonnes)
};

struct Region {
    std::string code;   // first two digits of a taxpayer number
    std::string name;   // "Забайкальский край"
    std::string okato;  // region code of a delivery place
    std::vector<std::string> cities;
    std::string phoneCode;
};

// A pattern for an organisation: kind words and a proper name, quotes included,
// in which {CITY} (the city in capitals) and {n} are filled in.
struct OrganisationPattern {
    std::string kind;  // "ГОСУДАРСТВЕННОЕ БЮДЖЕТНОЕ УЧРЕЖДЕНИЕ ЗДРАВООХРАНЕНИЯ"
    std::string shortKind;   // "ГБУЗ"
    std::string properName;  // "\"ГОРОДСКАЯ КЛИНИЧЕСКАЯ БОЛЬНИЦА № {n}\""
    bool purchasePlans;      // buys under the law of purchase plans
    bool planSchedules;      // buys under the law of plan-schedules
};

const std::vector<Item>& items();
const std::vector<Region>& regions();
const std::vector<OrganisationPattern>& organisations();
const std::vector<std::string>& maleSurnames();
const std::vector<std::string>& maleFirstNames();
const std::vector<std::string>& malePatronymics();
const std::vector<std::string>& femaleSurnames();
const std::vector<std::string>& femaleFirstNames();
const std::vector<std::string>& femalePatronymics();
const std::vector<std::string>& purchaseMethods();
const std::vector<std::string>& streets();
// Budget classification codes for the "including" rows of a plan-schedule total.
const std::vector<std::string>& budgetCodes();

}  // namespace portal::catalogue
