#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Small text helpers of the demo portal: query strings, HTML escaping, number
// formats as the portal writes them, and a lower-case fold for search phrases.
namespace portal::text {

// One query parameter, decoded.
using QueryParam = std::pair<std::string, std::string>;

// Decodes %XX escapes; with plusIsBlank also '+' as a blank. A '%' that is not
// followed by two hexadecimal digits stays as it is.
std::string percentDecode(std::string_view text, bool plusIsBlank);

// Splits "a=1&b=2" into decoded pairs, in order ('+' counts as a blank).
std::vector<QueryParam> parseQuery(std::string_view query);

// The first value of name in params, or fallback.
std::string queryValue(const std::vector<QueryParam>& params, std::string_view name, std::string_view fallback = {});
bool hasQueryValue(const std::vector<QueryParam>& params, std::string_view name);

// A whole number written in decimal, or fallback when it is not one or lies
// outside [min, max].
long long toNumber(std::string_view text, long long min, long long max, long long fallback);

// Every byte that is not an ASCII letter or digit as %XX (upper-case hex).
std::string percentEncodeAll(std::string_view text);

// &, <, > and " as entities.
std::string htmlEscape(std::string_view text);

// Every '"' written as the given entity ("&quot;", "&#034;").
std::string quotesAs(std::string_view text, std::string_view entity);

// Double quotes as &laquo; (after a blank or at the start) and &raquo; (elsewhere).
std::string guillemets(std::string_view text);

// Lower case of ASCII letters and of the Cyrillic capitals (U+0410..U+042F, U+0401).
std::string foldCase(std::string_view utf8);

// Upper case of ASCII letters and of the Cyrillic small letters.
std::string upperCase(std::string_view utf8);

// Removes leading and trailing bytes of code 32 and below.
std::string trimBlanks(std::string_view text);

std::string replaceAll(std::string text, std::string_view search, std::string_view replacement);

// 1234567 -> "1 234 567" (group separator given).
std::string groupThousands(long long value, std::string_view separator = " ");

// Kopecks as roubles with two decimals: 123456789 -> "1 234 567.89".
std::string money(long long kopecks);

// "запись", "записи" or "записей" for a count.
std::string recordsWord(long long count);

// Two-digit, zero-padded.
std::string twoDigits(int value);

}  // namespace portal::text
