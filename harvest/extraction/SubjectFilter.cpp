/*
 * Decides whether a position's subject is wanted; the switch and the words are taken over at
 * construction, and passes only reads them.
 */
#include "harvest/extraction/SubjectFilter.h"

#include "harvest/seam/ControlSnapshot.h"
#include "markup/uLib.h"

namespace harvest {

SubjectFilter::SubjectFilter(const ControlSnapshot& controls) : m_on(controls.filterKeys2)
{
    for (const QString& line : controls.subjectLines) {
        const QString word = markup::trimControls(line);
        // An empty word occurs in every subject and would let all positions through.
        if (!word.isEmpty())
            m_words.append(word);
    }
}

bool SubjectFilter::passes(const QString& subject) const
{
    if (!m_on)
        return true;
    for (const QString& word : m_words) {
        if (subject.contains(word, Qt::CaseSensitive))
            return true;
    }
    return false;
}

}  // namespace harvest
