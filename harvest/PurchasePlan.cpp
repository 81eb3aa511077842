#include "harvest/PurchasePlan.h"

#include "harvest/RunContext.h"

// Not built yet: the purchase-plan extraction arrives with the positions work.
void ExtractPurchasePlan(RunContext& run, const QString& link, const QString& keyPhrase)
{
    Q_UNUSED(run);
    Q_UNUSED(link);
    Q_UNUSED(keyPhrase);
}
