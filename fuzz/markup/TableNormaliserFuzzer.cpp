// NormaliseTable, the row scan and RowCell on the whole input as a page, and
// CellContent and AttributeValue on it as a row. An input that begins with
// byte 1 takes its limits from the next three bytes, so that inputs near the
// limits are explored too.
#include "markup/TableNormaliser.h"
#include "markup/TableRows.h"

#include "FuzzInput.h"
#include "LiteralReference.h"

namespace {

// Limits small enough that the literal algorithm keeps up.
markup::TableLimits limitsFrom(FuzzInput& input, bool chosen)
{
    if (!chosen)
        return markup::TableLimits{20'000, 20'000, 400'000};
    return markup::TableLimits{input.takeByte(), input.takeByte(), qint64(input.takeByte()) * 8};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const bool chosen = size > 0 && data[0] == 1;
    if (chosen)
        input.takeByte();
    const markup::TableLimits limits = limitsFrom(input, chosen);
    const QString text = input.part(0);
    const bool literalToo = text.size() <= kLiteralLimit;

    const QString normalised = markup::NormaliseTable(text, limits);
    if (normalised != text)
        expect(normalised.contains(QStringLiteral("<table border=\"1\">\r\n")), "a rewritten table is a grid");
    if (literalToo)
        expect(normalised == literal::NormaliseTable(text, limits), "NormaliseTable as the literal algorithm");

    const QStringList rows = markup::tableRows(normalised);
    if (literalToo)
        expect(rows == literal::TableRows(normalised), "the row scan as the literal algorithm");
    for (const QString& row : rows) {
        for (int n = 0; n <= 6; ++n) {
            const QString cell = markup::RowCell(row, n);
            expect(cell.isEmpty() || row.contains(cell), "a cell stands in its row");
            if (literalToo)
                expect(cell == literal::RowCell(row, n), "RowCell as the literal algorithm");
        }
    }

    const qsizetype start = text.size() / 3;
    const QString content = markup::CellContent(text, start);
    const QString span = markup::AttributeValue(text, QStringLiteral("colspan"));
    if (literalToo) {
        expect(content == literal::CellContent(text, start), "CellContent as the literal algorithm");
        expect(span == literal::AttributeValue(text, QStringLiteral("colspan")),
               "AttributeValue as the literal algorithm");
    }
    return 0;
}
