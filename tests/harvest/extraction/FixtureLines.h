#pragma once

#include "tests/support/FakeRun.h"
#include "tests/support/QStringPrinter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The table lines that the extractions must write for the plans of fixtures/,
// worked out by hand from the pages. keyField is column 1 as written between
// its quotes (blank-led, so it begins with a blank); link is column 24.

// fixtures/purchase: positions 1, 2, 3, 4 and 5А, in page order.
QStringList PurchaseFixtureLines(const QString& keyField, const QString& link);

// fixtures/schedule: position 1; position 2 with its three codes; position 3
// with its two codes.
QStringList ScheduleFixtureLines(const QString& keyField, const QString& link);

// One line of fixtures/schedule: positionColumns are columns 4 to 7 as written
// (each quoted and followed by ';'), amount column 11, year what column 13
// holds after "01.01.".
QString ScheduleFixtureLine(const QString& keyField, const QString& link, const QString& positionColumns,
                            const QString& amount, const QString& year);

// The line with the customer card's columns 19 to 22 emptied.
QString WithoutCardColumns(const QString& line);

// Reads fixtures/<name>; an empty array when it is missing.
QByteArray FixtureBytes(const QString& name);

// Serves the bytes of fixtures/<fixture> at url.
void ServeFixture(testsupport::FakeRun& run, const QString& url, const QString& fixture);

// The table file holding the byte-order mark, the header line and then lines,
// each followed by CR LF.
QByteArray TableFileWith(const QStringList& lines);
