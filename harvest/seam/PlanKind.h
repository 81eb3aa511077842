#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace harvest {

// The two plan kinds the plan walk hands to an extraction: purchase plans
// (law 223-FZ, links with "guid=") and plan-schedules (law 44-FZ, links with
// "plan-number=").
enum class PlanKind { PurchasePlan, PlanSchedule };

// The kinds a plan link is walked as, in the order of the walk: a link with
// "guid=" is a purchase plan, and independently one with "plan-number=" a
// plan-schedule (a link with both is walked twice, one with neither not at all).
QList<PlanKind> planKindsOfLink(const QString& link);

// The kind's name in the journal, the report and the log: "223-ФЗ" or "44-ФЗ".
QString planKindName(PlanKind kind);
// The kind a name gives; nullopt for any other text.
std::optional<PlanKind> planKindNamed(const QString& name);

}  // namespace harvest
