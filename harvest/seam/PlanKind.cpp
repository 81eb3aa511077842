/*
 * Sorts plan links into kinds by the parameter names they contain, and translates kinds to names
 * and back.
 */
#include "harvest/seam/PlanKind.h"

using namespace Qt::StringLiterals;

namespace harvest {

QList<PlanKind> planKindsOfLink(const QString& link)
{
    QList<PlanKind> kinds;
    if (link.contains(u"guid="_s))
        kinds.append(PlanKind::PurchasePlan);
    if (link.contains(u"plan-number="_s))
        kinds.append(PlanKind::PlanSchedule);
    return kinds;
}

QString planKindName(PlanKind kind)
{
    return kind == PlanKind::PurchasePlan ? u"223-ФЗ"_s : u"44-ФЗ"_s;
}

std::optional<PlanKind> planKindNamed(const QString& name)
{
    // Comparing against planKindName keeps one spelling for both directions; a kind missing from
    // this list could never be read back.
    for (const PlanKind kind : {PlanKind::PurchasePlan, PlanKind::PlanSchedule}) {
        if (name == planKindName(kind))
            return kind;
    }
    return std::nullopt;
}

}  // namespace harvest
