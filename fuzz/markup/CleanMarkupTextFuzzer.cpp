// CleanMarkupText on the whole input as one text.
#include "markup/uLib.h"

#include "FuzzInput.h"
#include "LiteralReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = FuzzInput(data, size).part(0);

    const QString result = markup::CleanMarkupText(text);
    expect(result.size() <= text.size(), "nothing it replaces grows");
    expect(!result.contains(u'<'), "every tag is removed");
    expect(!result.contains(u'\r') && !result.contains(u'\n'), "line breaks are deleted");
    if (text.size() <= kLiteralLimit)
        expect(result == literal::CleanMarkupText(text), "same as the literal algorithm");
    return 0;
}
