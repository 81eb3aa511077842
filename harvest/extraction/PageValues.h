#pragma once

#include <QString>

namespace harvest {

// ExtractBetween(page, startMarker, secondMarker, endMarker), cleaned of markup
// and trimmed: how the plan's and the customer's details are read from a page.
QString labelValue(const QString& page, const QString& startMarker, const QString& secondMarker,
                   const QString& endMarker);

// The customer's details on the registration card; empty where the card lacks a label.
struct CardDetails {
    QString inn;
    QString contact;  // double quotes turned into apostrophes
    QString phone;    // double quotes turned into apostrophes
    QString email;
};

CardDetails readCardDetails(const QString& card);

}  // namespace harvest
