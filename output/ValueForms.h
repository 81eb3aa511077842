#pragma once

#include <QString>

// Value forms that the plan extractions apply before writing a field.
namespace output {

// Replaces pairs of blanks by one blank until no two blanks stand side by side.
QString CollapseBlanks(const QString& text);

// CleanMarkupText, trim, CollapseBlanks, QuotesToApostrophes.
QString CleanFreeText(const QString& text);

// Every '.' becomes ',', then every blank is deleted: "1 234 567.89" -> "1234567,89".
QString ToDecimalComma(const QString& text);

}  // namespace output
