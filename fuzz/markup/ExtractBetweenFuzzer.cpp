// ExtractBetween on text, start, second and end marker (the NUL-separated parts).
#include "markup/uLib.h"

#include "FuzzInput.h"
#include "LiteralReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput input(data, size);
    const QString text = input.part(0);
    const QString start = input.part(1);
    const QString second = input.part(2);
    const QString end = input.part(3);

    const QString result = markup::ExtractBetween(text, start, second, end);
    expect(result.size() <= text.size(), "the value is part of the text");
    expect(result.isEmpty() || text.contains(result), "the value stands in the text");
    if (start.isEmpty())
        expect(result.isEmpty(), "an empty start marker gives the empty text");
    if (text.size() <= kLiteralLimit)
        expect(result == literal::ExtractBetween(text, start, second, end), "same as the literal algorithm");
    return 0;
}
