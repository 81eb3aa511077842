#pragma once

#include <QString>

// A generated purchase-plan print form of about the given size in UTF-8 bytes:
// a page whose positions table has thousands of rows of 14 columns, with
// merged header cells, section rows spanning the width, positions spread over
// two rows by rowspan, and Cyrillic text with entities and line-break tags.
QString printFormPage(qsizetype utf8Bytes);

// Columns of the generated positions table.
inline constexpr int kPrintFormColumns = 14;
