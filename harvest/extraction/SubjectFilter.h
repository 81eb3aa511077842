#pragma once

#include <QString>
#include <QStringList>

namespace harvest {

struct ControlSnapshot;

// The subject filter of both plan extractions: when FilterKeys2CheckBox is
// ticked, a position passes only when one of the subject words (the lines of
// Keys2Memo, each trimmed) occurs in its subject, letter case counting. An
// empty line matches nothing, so with no words every position is filtered.
class SubjectFilter {
public:
    explicit SubjectFilter(const ControlSnapshot& controls);

    bool passes(const QString& subject) const;

private:
    bool m_on = false;
    QStringList m_words;  // trimmed, empty lines left out
};

}  // namespace harvest
