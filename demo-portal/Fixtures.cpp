/*
 * Loads prepared plans from a folder, one subfolder each, and finds them again by identifier, key
 * phrase or page address. loadFolder calls loadFixture for each subfolder, which feeds the lines
 * of fixture.txt to applyLine, has checkComplete verify the result and then picks up the HTML
 * files that exist. Errors in the settings are rethrown with the file and, where there is one, the
 * line. Lookups search in load order and return pointers into the set itself, so loading should be
 * finished before any are handed out.
 */
#include "Fixtures.h"

#include "Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace portal {

namespace fs = std::filesystem;

namespace {

// Reads in binary so that the bytes stay exactly as stored. A file that cannot be opened gives
// nullopt, while an empty one gives an empty string, and callers rely on the difference.
std::optional<std::string> readOptional(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Accepts a plain year or one relative to baseYear: with 2024, "base" is 2024, "base+1" is 2025
// and "base-2" is 2022. The marker -1000 lies outside the allowed offsets of -100 to 100, so it
// cannot be mistaken for a real one.
int parseYear(const std::string& value, int baseYear)
{
    long long year = -1;
    if (value.rfind("base", 0) == 0) {
        const std::string offset = value.substr(4);
        const long long delta =
            offset.empty() ? 0 : text::toNumber(offset[0] == '+' ? offset.substr(1) : offset, -100, 100, -1000);
        year = delta == -1000 ? -1 : baseYear + delta;
    } else {
        year = text::toNumber(value, 1900, 2200, -1);
    }
    if (year < 0)
        throw std::invalid_argument("year is a year, or base, base-N, base+N");
    return static_cast<int>(year);
}

// Turns the date around into a number that sorts by time: "05.12.2024" becomes 20241205. The
// separators are checked first because the pieces are cut out by position.
int dateKey(const std::string& date)
{
    // dd.mm.yyyy
    const long long key =
        date.size() == 10 && date[2] == '.' && date[5] == '.'
            ? text::toNumber(date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2), 19000101, 22001231, -1)
            : -1;
    if (key < 0)
        throw std::invalid_argument("a date is written dd.mm.yyyy");
    return static_cast<int>(key);
}

bool parseYes(const std::string& value)
{
    if (value == "yes" || value == "true" || value == "on")
        return true;
    if (value == "no" || value == "false" || value == "off")
        return false;
    throw std::invalid_argument("expected yes or no");
}

// Handles one setting. Lines for key and page add to a list, so they may be repeated; for the
// others the last line wins. Problems are thrown without a place, which loadFixture adds.
void applyLine(Fixture& f, const std::string& key, const std::string& value, const fs::path& folder, int baseYear)
{
    if (key == "kind") {
        if (value == "purchase-plan")
            f.kind = PlanKind::PurchasePlan;
        else if (value == "plan-schedule")
            f.kind = PlanKind::PlanSchedule;
        else
            throw std::invalid_argument("kind is purchase-plan or plan-schedule");
    } else if (key == "key") {
        // Stored in folded case because find folds the phrase it is given and then tests for
        // equality; both sides must be treated alike.
        f.keys.push_back(text::foldCase(text::trimBlanks(value)));
    } else if (key == "guid") {
        f.guid = value;
    } else if (key == "reg-number") {
        f.regNumber = value;
    } else if (key == "plan-number") {
        f.planNumber = value;
    } else if (key == "print-form-id") {
        f.printFormId = value;
    } else if (key == "year") {
        f.year = parseYear(value, baseYear);
    } else if (key == "structured") {
        f.structured = parseYes(value);
    } else if (key == "link") {
        if (value != "relative" && value != "absolute")
            throw std::invalid_argument("link is relative or absolute");
        f.absoluteLink = value == "absolute";
    } else if (key == "customer-name") {
        f.customerName = value;
    } else if (key == "status") {
        f.status = value;
    } else if (key == "modified") {
        f.modified = value;
        f.modifiedKey = dateKey(value);
    } else if (key == "customer") {
        f.customerTarget = value;
    } else if (key == "card") {
        f.cardTarget = value;
    } else if (key == "page") {
        // The first blank ends the target, so a target cannot hold one but a file name can. The
        // file is read at once, which lets a missing one be reported with the line that names it.
        const std::size_t blank = value.find(' ');
        if (blank == std::string::npos)
            throw std::invalid_argument("page is written: page = TARGET FILE");
        const std::string file = text::trimBlanks(value.substr(blank + 1));
        auto content = readOptional(folder / file);
        if (!content)
            throw std::invalid_argument("cannot read " + file);
        f.pages.emplace_back(value.substr(0, blank), std::move(*content));
    } else {
        throw std::invalid_argument("unknown setting '" + key + "'");
    }
}

// Demands the identifiers by which each kind is looked up; without them the plan could be loaded
// but not reached. A year of 0 means that none was set.
void checkComplete(const Fixture& f)
{
    if (f.keys.empty())
        throw std::invalid_argument("no key phrase (key = ...)");
    if (f.kind == PlanKind::PurchasePlan && (f.guid.empty() || f.regNumber.empty()))
        throw std::invalid_argument("a purchase plan needs guid and reg-number");
    if (f.kind == PlanKind::PlanSchedule && (f.planNumber.empty() || f.printFormId.empty()))
        throw std::invalid_argument("a plan-schedule needs plan-number and print-form-id");
    if (f.year == 0)
        throw std::invalid_argument("no year");
}

Fixture loadFixture(const fs::path& folder, int baseYear)
{
    Fixture f;
    f.name = folder.filename().string();
    // Default date, in both forms, set before the settings are read so that a modified line can
    // replace it. For 2024 this gives "01.12.2024" and 20241201, the same key that dateKey would
    // produce.
    f.modified = "01.12." + std::to_string(baseYear);
    f.modifiedKey = baseYear * 10000 + 1201;
    const fs::path settings = folder / "fixture.txt";
    std::ifstream in(settings);
    if (!in)
        throw std::runtime_error("cannot read " + settings.string());
    std::string line;
    int number = 0;
    try {
        while (std::getline(in, line)) {
            ++number;
            const std::string trimmed = text::trimBlanks(line);
            if (trimmed.empty() || trimmed[0] == '#')
                continue;
            // Only the first equals sign separates, so a value such as a target with a query may
            // contain more of them.
            const std::size_t eq = trimmed.find('=');
            if (eq == std::string::npos)
                throw std::invalid_argument("expected name = value");
            applyLine(f, text::trimBlanks(trimmed.substr(0, eq)), text::trimBlanks(trimmed.substr(eq + 1)), folder,
                      baseYear);
        }
        number = 0;
        checkComplete(f);
    } catch (const std::exception& e) {
        const std::string where = number > 0 ? settings.string() + ":" + std::to_string(number) : settings.string();
        throw std::runtime_error(where + ": " + e.what());
    }
    // These files are optional, and one that is absent leaves its field empty without an error.
    f.planPage = readOptional(folder / "plan.html");
    f.printForm = readOptional(folder / "print-form.html");
    f.entry = readOptional(folder / "entry.html");
    // Without a customer setting there is no address to serve customer.html at, so it is not read.
    // It is appended after the page lines, and page returns the first match, so a page line for
    // the same target takes precedence. The card below works alike.
    if (!f.customerTarget.empty())
        if (auto page = readOptional(folder / "customer.html"))
            f.pages.emplace_back(f.customerTarget, std::move(*page));
    if (!f.cardTarget.empty())
        if (auto page = readOptional(folder / "card.html"))
            f.pages.emplace_back(f.cardTarget, std::move(*page));
    return f;
}

}  // namespace

// Adds to the fixtures already loaded. Subfolders without fixture.txt are passed over, but a
// faulty fixture.txt stops the loading with an exception, leaving those before it in the set.
void FixtureSet::loadFolder(const std::string& folder, int baseYear)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw std::runtime_error("fixture folder not found: " + folder);
    std::vector<fs::path> subfolders;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_directory() && fs::exists(entry.path() / "fixture.txt"))
            subfolders.push_back(entry.path());
    // Directory order is unspecified. Sorting makes it repeatable which fixture wins when two
    // share an identifier, since lookups stop at the first.
    std::sort(subfolders.begin(), subfolders.end());
    for (const auto& sub : subfolders)
        m_fixtures.push_back(loadFixture(sub, baseYear));
}

const Fixture* FixtureSet::purchasePlanByGuid(std::string_view guid) const
{
    for (const Fixture& f : m_fixtures)
        if (f.kind == PlanKind::PurchasePlan && f.guid == guid)
            return &f;
    return nullptr;
}

const Fixture* FixtureSet::planScheduleByNumber(std::string_view number) const
{
    for (const Fixture& f : m_fixtures)
        if (f.kind == PlanKind::PlanSchedule && f.planNumber == number)
            return &f;
    return nullptr;
}

const Fixture* FixtureSet::planScheduleByPrintForm(std::string_view printFormId) const
{
    for (const Fixture& f : m_fixtures)
        if (f.kind == PlanKind::PlanSchedule && f.printFormId == printFormId)
            return &f;
    return nullptr;
}

// The target must match exactly, query included. Null means that no fixture has a page there.
const std::string* FixtureSet::page(std::string_view target) const
{
    for (const Fixture& f : m_fixtures)
        for (const auto& [at, content] : f.pages)
            if (at == target)
                return &content;
    return nullptr;
}

// A key must equal the whole phrase, apart from case; part of a key finds nothing. A fixture
// appears once even if several of its keys match.
std::vector<const Fixture*> FixtureSet::find(std::string_view phrase) const
{
    const std::string folded = text::foldCase(phrase);
    std::vector<const Fixture*> found;
    for (const Fixture& f : m_fixtures)
        if (std::find(f.keys.begin(), f.keys.end(), folded) != f.keys.end())
            found.push_back(&f);
    return found;
}

// Works on a copy, so the stored page keeps its placeholder and can be served again under another
// base.
std::string withBase(const std::string& page, const std::string& base)
{
    return text::replaceAll(page, "{{BASE}}", base);
}

}  // namespace portal
