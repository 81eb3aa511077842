#pragma once

#include "Text.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portal {

// The faults the portal can be told to show. Each is a rule that applies to the
// requests whose path and query (as sent) begin with a prefix, optionally only
// to those that also hold a text, and optionally only to the next N of them.
enum class FaultKind {
    Maintenance,  // answer status 434 (the registry search, unless a path is given)
    Fail,         // answer a status with a reason phrase
    Stall,        // accept the request and send nothing for a while, then answer
    Slow,         // send the body in small chunks with pauses
    Redirect,     // answer with a chain of redirects before the page
    Cut,          // close the connection in the middle of the body
    BadUtf8,      // put malformed UTF-8 sequences into the page
    NoMarkers,    // alter every marker the harvesting tool looks for
    OpenRow,      // leave a "<tr>" unclosed
    HugeColspan,  // give a positions-table cell a colspan of 2147483647
    HideEntry,    // hide the last entry block of a search result page from the tool
    ClientCert,   // require a client certificate in the TLS handshake (every path)
};

// Body changes, as bits.
enum Transform : unsigned {
    TransformBadUtf8 = 1,
    TransformNoMarkers = 2,
    TransformOpenRow = 4,
    TransformHugeColspan = 8,
    TransformHideEntry = 16,
};

struct FaultRule {
    FaultKind kind = FaultKind::Fail;
    std::string path;       // prefix of the request's path and query; empty: every portal page
    std::string contains;   // text the path and query must hold; empty: any
    long remaining = -1;    // how many more matching requests it applies to; -1: all
    int status = 500;       // Fail, Maintenance; Redirect: the redirect status
    std::string reason;     // Fail, Maintenance
    int milliseconds = 0;   // Stall: how long; Slow: pause after each chunk
    std::size_t chunk = 0;  // Slow: bytes a chunk
    int hops = 1;           // Redirect: how many redirects before the page
    std::string to;        // Redirect: "none" for no Location at all, an absolute address to go there; empty: the chain
    long long after = -1;  // Cut: body bytes sent before the cut; -1: half the body

    bool matches(std::string_view target) const;
};

const char* faultName(FaultKind kind);

// A rule from its kind name and parameters (path, contains, count, status,
// reason, seconds or ms, chunk, hops, to, after). Throws std::invalid_argument with
// a message naming what is wrong.
FaultRule parseFault(std::string_view kind, const std::vector<text::QueryParam>& params);

// A rule from the command line's form: "KIND" or "KIND:PARAMS", PARAMS written
// as a query ("path=/epz/&count=2").
FaultRule parseFaultSpec(std::string_view spec);

// The standard reason phrase of a status, or "Error".
std::string standardReason(int status);

// What the rules decided for one request.
struct FaultPlan {
    std::optional<FaultRule> answer;  // Maintenance, Fail or Redirect: answered instead of the page
    int stallMs = 0;
    std::optional<FaultRule> slow;
    std::optional<FaultRule> cut;
    unsigned transforms = 0;
    std::string names;  // the kinds applied, comma-separated, for the request log
};

// The rules in force; safe to use from every connection's thread.
class FaultBoard {
public:
    void add(const FaultRule& rule);
    void clear();
    bool clientCertificateRequired() const { return m_clientCertificate.load(); }

    // Finds the rules that apply to a request and counts them as used.
    FaultPlan take(std::string_view target);

private:
    std::mutex m_mutex;
    std::vector<FaultRule> m_rules;
    std::atomic<bool> m_clientCertificate{false};
};

}  // namespace portal
