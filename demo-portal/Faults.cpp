/*
 * Turns written fault descriptions into rules and decides which of them take effect on a request.
 * A description passes through parseFaultSpec to parseFault, which checks it, fills in defaults
 * and throws before a bad rule can reach the board. FaultBoard::take then walks the stored rules
 * in the order they were added, merges those that match into one FaultPlan and counts down the
 * limited ones. A mutex guards the rule list, while the demand for a client certificate is a
 * separate atomic flag, because a TLS handshake comes before any path is known.
 */
#include "Faults.h"

#include <cmath>
#include <stdexcept>

namespace portal {

namespace {

struct KindName {
    FaultKind kind;
    const char* name;
};

// Serves both directions: parseFault looks up a kind by name and faultName a name by kind. A kind
// left out here could not be asked for and would be logged as "?".
const KindName kKinds[] = {
    {FaultKind::Maintenance, "maintenance"},
    {FaultKind::Fail, "fail"},
    {FaultKind::Stall, "stall"},
    {FaultKind::Slow, "slow"},
    {FaultKind::Redirect, "redirect"},
    {FaultKind::Cut, "cut"},
    {FaultKind::BadUtf8, "bad-utf8"},
    {FaultKind::NoMarkers, "no-markers"},
    {FaultKind::OpenRow, "open-tr"},
    {FaultKind::HugeColspan, "huge-colspan"},
    {FaultKind::HideEntry, "hide-entry"},
    {FaultKind::ClientCert, "client-cert"},
};

// The whole value must be a number within the range. std::stoll stops at the first foreign
// character, so the count of characters used is compared with the length: "12x" uses 2 of 3 and is
// refused. Empty or overflowing text makes it throw, which ends in the same message through used =
// 0.
long long toNumber(const std::string& name, const std::string& value, long long min, long long max)
{
    std::size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != value.size() || n < min || n > max)
        throw std::invalid_argument(name + " must be a whole number from " + std::to_string(min) + " to " +
                                    std::to_string(max));
    return n;
}

// The ms parameter wins over seconds, and the fallback serves when neither is given. Seconds may
// have a fraction: "0.25" becomes 250. Both forms end at one hour, 3600000 ms, which fits an int.
int toMilliseconds(const std::vector<text::QueryParam>& params, int fallback)
{
    if (text::hasQueryValue(params, "ms"))
        return static_cast<int>(toNumber("ms", text::queryValue(params, "ms"), 0, 3600000));
    if (text::hasQueryValue(params, "seconds")) {
        const std::string value = text::queryValue(params, "seconds");
        double seconds = -1;
        try {
            std::size_t used = 0;
            seconds = std::stod(value, &used);
            if (used != value.size())
                seconds = -1;
        } catch (const std::exception&) {
            seconds = -1;
        }
        // Written as a negation so that NaN, which std::stod accepts as text, is refused too;
        // every comparison with NaN is false.
        if (!(seconds >= 0 && seconds <= 3600))
            throw std::invalid_argument("seconds must be a number from 0 to 3600");
        return static_cast<int>(std::lround(seconds * 1000));
    }
    return fallback;
}

// The text goes into a status line or a Location header, where a line break would begin a new
// header. The cast keeps bytes above 127, as in UTF-8 Cyrillic, from counting as negative and so
// as below 32.
bool validReason(const std::string& reason)
{
    for (const char c : reason)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
    return true;
}

}  // namespace

// A target shorter than the prefix gives a shorter piece and simply fails to match. An empty path
// matches every target. The contains text may lie anywhere in the target, even within the prefix.
bool FaultRule::matches(std::string_view target) const
{
    if (target.substr(0, path.size()) != path)
        return false;
    return contains.empty() || target.find(contains) != std::string_view::npos;
}

const char* faultName(FaultKind kind)
{
    for (const auto& k : kKinds)
        if (k.kind == kind)
            return k.name;
    return "?";
}

std::string standardReason(int status)
{
    switch (status) {
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 407:
            return "Proxy Authentication Required";
        case 408:
            return "Request Timeout";
        case 429:
            return "Too Many Requests";
        case 434:
            return "Requested Host Unavailable";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Error";
    }
}

FaultRule parseFault(std::string_view kindName, const std::vector<text::QueryParam>& params)
{
    static const char* const kKnown[] = {"path", "contains", "count", "status", "reason", "seconds",
                                         "ms",   "chunk",    "hops",  "to",     "after"};
    // A misspelt name is refused, since ignoring it could leave a rule wider than intended. A
    // known name that the chosen kind has no use for, such as chunk with stall, is accepted
    // without effect.
    for (const auto& [name, value] : params) {
        bool known = false;
        for (const char* k : kKnown)
            known = known || name == k;
        if (!known)
            throw std::invalid_argument("unknown fault parameter '" + name + "'");
    }
    FaultRule rule;
    bool found = false;
    for (const auto& k : kKinds)
        if (kindName == k.name) {
            rule.kind = k.kind;
            found = true;
        }
    if (!found)
        throw std::invalid_argument("unknown fault '" + std::string(kindName) + "'");

    rule.path = text::queryValue(params, "path", rule.kind == FaultKind::Maintenance ? "/epz/orderplan/search/" : "");
    rule.contains = text::queryValue(params, "contains");
    // Without a count, remaining stays -1, which means no limit. Zero cannot be asked for because
    // take reads it as used up.
    if (text::hasQueryValue(params, "count"))
        rule.remaining = static_cast<long>(toNumber("count", text::queryValue(params, "count"), 1, 1000000000));
    switch (rule.kind) {
        case FaultKind::Maintenance:
        case FaultKind::Fail:
            // Maintenance is a Fail with its status fixed at 434, so only its reason can be
            // changed. The status must be set before the next line, which takes the default reason
            // from it.
            rule.status =
                rule.kind == FaultKind::Maintenance
                    ? 434
                    : static_cast<int>(toNumber("status", text::queryValue(params, "status", "500"), 100, 999));
            rule.reason = text::queryValue(params, "reason", standardReason(rule.status));
            if (!validReason(rule.reason))
                throw std::invalid_argument("reason must not hold control characters");
            break;
        case FaultKind::Stall:
            rule.milliseconds = toMilliseconds(params, 2000);
            break;
        case FaultKind::Slow:
            // With the defaults, a body of 10000 bytes goes out in 40 chunks of up to 256 bytes,
            // so its pauses add up to about 2 seconds.
            rule.milliseconds = toMilliseconds(params, 50);
            rule.chunk =
                static_cast<std::size_t>(toNumber("chunk", text::queryValue(params, "chunk", "256"), 1, 1 << 24));
            break;
        case FaultKind::Redirect:
            rule.hops = static_cast<int>(toNumber("hops", text::queryValue(params, "hops", "1"), 1, 100));
            rule.status = static_cast<int>(toNumber("status", text::queryValue(params, "status", "302"), 300, 399));
            rule.to = text::queryValue(params, "to");
            if (!validReason(rule.to))
                throw std::invalid_argument("to must not hold control characters");
            break;
        case FaultKind::Cut:
            // Here 0 is a real value, meaning headers and no body, so -1 marks "not given".
            // cutMidBody keeps the cut inside the body: after=5000 on a body of 1000 bytes sends
            // 999.
            rule.after = text::hasQueryValue(params, "after")
                             ? toNumber("after", text::queryValue(params, "after"), 0, 1ll << 40)
                             : -1;
            break;
        default:
            break;
    }
    return rule;
}

// Splits at the first colon only, so an address in the to parameter keeps its own colons.
// "slow:ms=20&chunk=100" gives the kind "slow" and two parameters; a bare kind gets the defaults.
FaultRule parseFaultSpec(std::string_view spec)
{
    const std::size_t colon = spec.find(':');
    if (colon == std::string_view::npos)
        return parseFault(spec, {});
    return parseFault(spec.substr(0, colon), text::parseQuery(spec.substr(colon + 1)));
}

// A client-cert rule only raises the flag and is not stored, so its path and count have no effect.
void FaultBoard::add(const FaultRule& rule)
{
    if (rule.kind == FaultKind::ClientCert) {
        m_clientCertificate = true;
        return;
    }
    std::lock_guard lock(m_mutex);
    m_rules.push_back(rule);
}

// Requests that have already taken their plan hold copies of the rules and finish by them.
void FaultBoard::clear()
{
    m_clientCertificate = false;
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

// The lock covers the whole walk, so two simultaneous requests cannot both spend the last use of a
// rule. Given two fail rules with count=1 and then count=2, the first request uses up the first
// rule, and the next two requests use the second.
FaultPlan FaultBoard::take(std::string_view target)
{
    FaultPlan plan;
    std::lock_guard lock(m_mutex);
    for (FaultRule& rule : m_rules) {
        if (rule.remaining == 0 || !rule.matches(target))
            continue;
        bool applied = true;
        switch (rule.kind) {
            case FaultKind::Maintenance:
            case FaultKind::Fail:
            case FaultKind::Redirect:
                // The first matching answer wins. Later ones are left unapplied and keep their
                // count for another request; slow and cut work the same way.
                applied = !plan.answer;
                if (applied)
                    plan.answer = rule;
                break;
            case FaultKind::Stall:
                // Stalls add up: rules of 2000 and 500 ms hold the request for 2500 ms.
                plan.stallMs += rule.milliseconds;
                break;
            case FaultKind::Slow:
                applied = !plan.slow;
                if (applied)
                    plan.slow = rule;
                break;
            case FaultKind::Cut:
                applied = !plan.cut;
                if (applied)
                    plan.cut = rule;
                break;
            case FaultKind::BadUtf8:
                plan.transforms |= TransformBadUtf8;
                break;
            case FaultKind::NoMarkers:
                plan.transforms |= TransformNoMarkers;
                break;
            case FaultKind::OpenRow:
                plan.transforms |= TransformOpenRow;
                break;
            case FaultKind::HugeColspan:
                plan.transforms |= TransformHugeColspan;
                break;
            case FaultKind::HideEntry:
                plan.transforms |= TransformHideEntry;
                break;
            // add never stores this kind; the case keeps the switch complete.
            case FaultKind::ClientCert:
                applied = false;
                break;
        }
        if (!applied)
            continue;
        // Only positive counts go down. An unlimited rule has to stay at -1, and a used-up one
        // stays in the list at 0 and is passed over.
        if (rule.remaining > 0)
            --rule.remaining;
        if (!plan.names.empty())
            plan.names += ',';
        plan.names += faultName(rule.kind);
    }
    return plan;
}

}  // namespace portal
