/*
 * Keeps links in first-met order beside a set of their case-folded forms, which decides repeats;
 * both change together.
 */
#include "harvest/search/PlanLinks.h"

namespace harvest {

bool PlanLinks::add(const QString& link)
{
    const QString folded = link.toCaseFolded();
    if (m_folded.contains(folded))
        return false;
    m_folded.insert(folded);
    m_links.append(link);
    return true;
}

void PlanLinks::clear()
{
    m_links.clear();
    m_folded.clear();
}

}  // namespace harvest
