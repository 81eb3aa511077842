#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace harvest {

// The unique plan links of one key phrase, in the order first met. Links are
// compared without regard to letter case.
class PlanLinks {
public:
    // Adds link unless an equal one (letter case ignored) is held; false when it was a repeat.
    bool add(const QString& link);
    void clear();

    const QStringList& links() const { return m_links; }
    qsizetype size() const { return m_links.size(); }
    bool isEmpty() const { return m_links.isEmpty(); }

private:
    QStringList m_links;
    QSet<QString> m_folded;
};

}  // namespace harvest
