// The run's ends by name, and the two stored forms of a run's inputs.
#include "harvest/record/InputsJson.h"
#include "harvest/record/RunEnd.h"

#include "tests/support/QStringPrinter.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using harvest::RunEnd;

TEST(RunEndTest, EveryEndHasOneStoredNameAndWords)
{
    const struct {
        RunEnd end;
        QString name;
        QString words;
    } ends[] = {{RunEnd::Completed, u"completed"_s, u"completed"_s},
                {RunEnd::Failed, u"failed"_s, u"failed"_s},
                {RunEnd::Stopped, u"stopped"_s, u"stopped"_s},
                {RunEnd::Maintenance, u"maintenance"_s, u"portal under maintenance"_s}};
    for (const auto& e : ends) {
        EXPECT_EQ(harvest::runEndName(e.end), e.name);
        EXPECT_EQ(harvest::runEndWords(e.end), e.words);
        EXPECT_EQ(harvest::runEndNamed(e.name), e.end);
    }
    // A run that never reached its end failed.
    EXPECT_EQ(harvest::runEndName(RunEnd::NotEnded), u"failed"_s);
    EXPECT_FALSE(harvest::runEndNamed(u"Completed"_s).has_value());
    EXPECT_FALSE(harvest::runEndNamed(QString()).has_value());
}

harvest::ControlSnapshot everyFieldSet()
{
    harvest::ControlSnapshot c;
    c.keyLines = {u" 7530000048"_s, QString()};
    c.subjectLines = {u"мебель"_s};
    c.filterKeys2 = true;
    c.structured = false;
    c.notStructured = true;
    c.fz44 = false;
    c.fz223 = true;
    c.fz94 = true;
    c.yearFrom = 2025;
    c.yearTo = 2027;
    c.intervalSeconds = 5;
    return c;
}

TEST(InputsJsonTest, JournalAndReportKeepTheirOwnKeys)
{
    const QJsonObject journal = harvest::inputsJson(everyFieldSet(), harvest::InputsFormat::Journal);
    const QJsonObject expectedJournal{{u"keys"_s, QJsonArray{u" 7530000048"_s, u""_s}},
                                      {u"subjects"_s, QJsonArray{u"мебель"_s}},
                                      {u"filterSubjects"_s, true},
                                      {u"structured"_s, false},
                                      {u"notStructured"_s, true},
                                      {u"fz44"_s, false},
                                      {u"fz223"_s, true},
                                      {u"fz94"_s, true},
                                      {u"yearFrom"_s, 2025},
                                      {u"yearTo"_s, 2027},
                                      {u"interval"_s, 5}};
    EXPECT_EQ(journal, expectedJournal);

    const QJsonObject report = harvest::inputsJson(everyFieldSet(), harvest::InputsFormat::Report);
    const QJsonObject expectedReport{{u"keyPhrases"_s, QJsonArray{u" 7530000048"_s, u""_s}},
                                     {u"subjectWords"_s, QJsonArray{u"мебель"_s}},
                                     {u"subjectFilter"_s, true},
                                     {u"structured"_s, false},
                                     {u"notStructured"_s, true},
                                     {u"fz44"_s, false},
                                     {u"fz223"_s, true},
                                     {u"fz94"_s, true},
                                     {u"yearFrom"_s, 2025},
                                     {u"yearTo"_s, 2027},
                                     {u"intervalSeconds"_s, 5}};
    EXPECT_EQ(report, expectedReport);
}

TEST(InputsJsonTest, EachFormatReadsBackWhatItWrote)
{
    for (const auto format : {harvest::InputsFormat::Journal, harvest::InputsFormat::Report}) {
        EXPECT_EQ(harvest::inputsFromJson(harvest::inputsJson(everyFieldSet(), format), format), everyFieldSet());
        // The fields named differently are not read under the other format's keys.
        const auto other =
            format == harvest::InputsFormat::Journal ? harvest::InputsFormat::Report : harvest::InputsFormat::Journal;
        const harvest::ControlSnapshot crossed =
            harvest::inputsFromJson(harvest::inputsJson(everyFieldSet(), format), other);
        EXPECT_TRUE(crossed.keyLines.isEmpty());
        EXPECT_TRUE(crossed.subjectLines.isEmpty());
        EXPECT_FALSE(crossed.filterKeys2);
        EXPECT_EQ(crossed.intervalSeconds, 0);
        EXPECT_EQ(crossed.yearFrom, 2025);
    }
}

}  // namespace
