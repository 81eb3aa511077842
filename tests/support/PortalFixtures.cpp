/*
 * Writes plans as folders under a temporary root for the demo portal to load. add() makes a folder
 * for each plan, and entryBlock() supplies the markup where an entry's link must be spelled in a
 * particular way. switches() hands the root to the portal, and the link builders give the
 * addresses a test compares with. The folders go when the object does, so it must live as long as
 * they are read.
 */
#include "tests/support/PortalFixtures.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

void PortalFixtures::add(const QString& name, const QStringList& settings, const QString& entry,
                         const QString& planPage)
{
    const QString folder = m_root.file(name);
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make " + folder.toStdString());
    writeText(folder + u"/fixture.txt"_s, settings.join(u"\n"_s) + u"\n"_s);
    // An empty entry or page leaves its file out altogether instead of writing an empty one.
    if (!entry.isEmpty())
        writeText(folder + u"/entry.html"_s, entry);
    if (!planPage.isEmpty())
        writeText(folder + u"/plan.html"_s, planPage);
}

QStringList PortalFixtures::switches() const
{
    return {u"--no-builtin-fixtures"_s, u"--fixtures"_s, m_root.path()};
}

QString PortalFixtures::entryBlock(const QString& href, const QString& extra)
{
    // href goes in unescaped, so the caller writes & as &amp;. extra lands inside the outer div,
    // after the link.
    return u"<div class=\"search-registry-entry-block box-shadow-search-input\">\n"
           u"<div class=\"registry-entry__header-mid\"><div class=\"registry-entry__header-mid__number\">\n"
           u"<a href=\""_s +
           href + u"\" target=\"_blank\">№</a></div></div>\n"_s + extra + u"</div>\n"_s;
}

void PortalFixtures::addDuplicatesOverThreePages()
{
    const QString plan = u"<html><body>План</body></html>"_s;
    // modified falls by a day from plan to plan, 05.12 down to 01.12, which fixes the newest-first
    // order g1, pn2, g3, pn4, g5.
    add(u"g1"_s,
        {u"kind = purchase-plan"_s, u"key = zzdup"_s, u"guid = G1"_s, u"reg-number = R1"_s, u"year = base"_s,
         u"modified = 05.12.2024"_s},
        {}, plan);
    add(u"pn2"_s,
        {u"kind = plan-schedule"_s, u"key = zzdup"_s, u"plan-number = PN2"_s, u"print-form-id = F2"_s, u"year = base"_s,
         u"link = absolute"_s, u"modified = 04.12.2024"_s},
        {}, plan);
    // The entry's link names G1 and R1, not this plan's own G3 and R3, and its capitals make it a
    // repeat of g1 only where case is ignored.
    add(u"g3"_s,
        {u"kind = purchase-plan"_s, u"key = zzdup"_s, u"guid = G3"_s, u"reg-number = R3"_s, u"year = base"_s,
         u"modified = 03.12.2024"_s},
        entryBlock(u"/EPZ/ORDERPLAN/PURCHASE-PLAN/CARD/COMMON-INFO.HTML?GUID=G1&amp;REGNUMBER=R1"_s), plan);
    add(u"pn4"_s,
        {u"kind = plan-schedule"_s, u"key = zzdup"_s, u"plan-number = PN4"_s, u"print-form-id = F4"_s, u"year = base"_s,
         u"modified = 02.12.2024"_s},
        entryBlock(u"{{BASE}}/epz/orderplan/pg2020/general-info.html?plan-number=PN2"_s), plan);
    add(u"g5"_s,
        {u"kind = purchase-plan"_s, u"key = zzdup"_s, u"guid = G5"_s, u"reg-number = R5"_s, u"year = base"_s,
         u"modified = 01.12.2024"_s},
        {}, plan);
}

// The address as read from a page, with a plain & where the markup has &amp;. Values are not
// percent-encoded.
QString PortalFixtures::purchasePlanLink(const QString& base, const QString& guid, const QString& regNumber)
{
    return base + u"/epz/orderplan/purchase-plan/card/common-info.html?guid="_s + guid + u"&regNumber="_s + regNumber;
}

QString PortalFixtures::planScheduleLink(const QString& base, const QString& planNumber)
{
    return base + u"/epz/orderplan/pg2020/general-info.html?plan-number="_s + planNumber;
}
