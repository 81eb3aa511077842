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

const EndNames& namesOf(RunEnd end)
{
    for (const EndNames& names : kEnds) {
        if (names.end == end)
            return names;
    }
    // A run that never reached its end failed.
    return namesOf(RunEnd::Failed);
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
