// PosInPrefix and SplitByDelimiter: two bytes give n (from -16), then the
// NUL-separated marker and text; the marker is also the delimiter.
#include "markup/uLib.h"

#include "FuzzInput.h"
#include "LiteralReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const qsizetype n = qsizetype(input.takeByte() | (input.takeByte() << 8)) - 16;
    const QString marker = input.part(0);
    const QString text = input.part(1);

    const qsizetype pos = markup::PosInPrefix(marker, text, n);
    if (pos > 0) {
        expect(pos - 1 + marker.size() <= qMin(n, text.size()), "the match lies wholly within the prefix");
        expect(QStringView(text).mid(pos - 1, marker.size()) == marker, "the marker stands there");
    }

    QStringList pieces = {QStringLiteral("kept")};
    markup::SplitByDelimiter(text, marker, pieces);
    expect(pieces.size() >= 2 && pieces.front() == QStringLiteral("kept"), "appends at least one piece");
    pieces.removeFirst();
    expect(pieces.join(marker) == text, "the pieces and delimiters give the text back");

    if (text.size() <= kLiteralLimit) {
        expect(pos == literal::PosInPrefix(marker, text, n), "PosInPrefix as the literal algorithm");
        QStringList slow;
        literal::SplitByDelimiter(text, marker, slow);
        expect(pieces == slow, "SplitByDelimiter as the literal algorithm");
    }
    return 0;
}
