#pragma once

#include "tests/support/TempFolder.h"

#include <QString>
#include <QStringList>

// Hand-written plans for the demo portal (its "--fixtures" folder), so that a
// test knows exactly which entries each result page lists.
class PortalFixtures {
public:
    // Adds a plan folder: settings are fixture.txt's "name = value" lines;
    // entry, when given, is the literal entry block the search page shows;
    // planPage, when given, the plan's page.
    void add(const QString& name, const QStringList& settings, const QString& entry = {}, const QString& planPage = {});

    // The portal's switches that load exactly these plans.
    QStringList switches() const;

    // Five plans under the key phrase "zzdup", newest first, listed two a page
    // with "--page-size 2":
    //   page 1: purchase plan G1/R1 (relative link), plan-schedule PN2 (absolute link)
    //   page 2: G3 whose entry links G1 in upper case, PN4 whose entry links PN2
    //   page 3: purchase plan G5/R5
    void addDuplicatesOverThreePages();

    // The plan links as the run collects them, for a portal at base.
    static QString purchasePlanLink(const QString& base, const QString& guid, const QString& regNumber);
    static QString planScheduleLink(const QString& base, const QString& planNumber);

    // A literal entry block whose plan link is href (as written in the page).
    static QString entryBlock(const QString& href, const QString& extra = {});

private:
    testsupport::TempFolder m_root;
};
