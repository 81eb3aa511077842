#include "harvest/record/RunEnd.h"

#include <array>

namespace harvest {

namespace {

// Every end with its stored name and its words; the one table of them.
struct EndNames {
    RunEnd end;
    const char16_t* name;
    const char16_t* words;
};

constexpr std::array<EndNames, 4> kEnds = {{
    {RunEnd::Completed, u"completed", u"completed"},
    {RunEnd::Failed, u"failed", u"failed"},
    {RunEnd::Stopped, u"stopped", u"stopped"},
    {RunEnd::Maintenance, u"maintenance", u"portal under maintenance"},
}};
constexpr size_t kFailedAt = 1;
static_assert(kEnds[kFailedAt].end == RunEnd::Failed);

const EndNames& namesOf(RunEnd end)
{
    // A run that never reached its end failed.
    const RunEnd named = end == RunEnd::NotEnded ? RunEnd::Failed : end;
    for (const EndNames& names : kEnds) {
        if (names.end == named)
            return names;
    }
    return kEnds[kFailedAt];
}

}  // namespace

QString runEndName(RunEnd end)
{
    return QString::fromUtf16(namesOf(end).name);
}

std::optional<RunEnd> runEndNamed(const QString& name)
{
    for (const EndNames& names : kEnds) {
        if (name == QString::fromUtf16(names.name))
            return names.end;
    }
    return std::nullopt;
}

QString runEndWords(RunEnd end)
{
    return QString::fromUtf16(namesOf(end).words);
}

}  // namespace harvest
