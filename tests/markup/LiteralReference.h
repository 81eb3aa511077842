#pragma once

#include "markup/TableNormaliser.h"

#include <QString>
#include <QStringList>

// Literal transcriptions of the markup helpers: each algorithm written step by
// step as stated, deleting the front of the text and searching again, scanning
// character by character, lowering a copy for every case-blind probe. Slow on
// purpose and obviously right; the fast helpers are checked against them.
namespace literal {

qsizetype FirstPos(const QString& marker, const QString& text);
qsizetype PosFrom(const QString& marker, const QString& text, qsizetype from);
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement);
QString SubText(const QString& text, qsizetype pos, qsizetype count);
QString TrimControls(const QString& text);

QString ExtractBetween(const QString& text, const QString& startMarker, const QString& secondMarker,
                       const QString& endMarker);
QString CleanMarkupText(const QString& text);
QString QuotesToApostrophes(const QString& text);
qsizetype PosInPrefix(const QString& marker, const QString& text, qsizetype n);
void SplitByDelimiter(const QString& text, const QString& delimiter, QStringList& list);

QString AttributeValue(const QString& tag, const QString& name);
QString CellContent(const QString& row, qsizetype start);
QString RowCell(const QString& row, int n);
QString NormaliseTable(const QString& text, const markup::TableLimits& limits = {});
QStringList TableRows(const QString& markup);

}  // namespace literal
