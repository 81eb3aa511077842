/*
 * String helpers for URL text, number parsing, HTML escaping, letter case and the formatting of
 * counts and sums. They keep no state between calls and work on bytes; only the case functions
 * know the two-byte UTF-8 codes of Russian letters. Bad input is not reported: decoding copies it
 * unchanged and number parsing returns the caller's fallback.
 */
#include "Text.h"

namespace portal::text {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// A percent sign without two hex digits after it is kept as it is, so "100%" and "%zz" come back
// unchanged. Decoding is done once only: "%2541" gives "%41", because the loop steps past the
// digits it has used.
std::string percentDecode(std::string_view text, bool plusIsBlank)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (plusIsBlank && c == '+') ? ' ' : c;
    }
    return out;
}

// Splits before decoding, so an encoded ampersand or equals sign stays inside its value. Only the
// first equals sign divides a pair: "a=1=2&&b" gives a with "1=2" and b with an empty value, and
// the empty pair is dropped.
std::vector<QueryParam> parseQuery(std::string_view query)
{
    std::vector<QueryParam> params;
    std::size_t pos = 0;
    while (pos <= query.size()) {
        std::size_t end = query.find('&', pos);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view pair = query.substr(pos, end - pos);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos)
                params.emplace_back(percentDecode(pair, true), std::string());
            else
                params.emplace_back(percentDecode(pair.substr(0, eq), true), percentDecode(pair.substr(eq + 1), true));
        }
        pos = end + 1;
    }
    return params;
}

// The first of several equal names wins. A name present with an empty value returns that empty
// value, not the fallback.
std::string queryValue(const std::vector<QueryParam>& params, std::string_view name, std::string_view fallback)
{
    for (const auto& [key, value] : params)
        if (key == name)
            return value;
    return std::string(fallback);
}

bool hasQueryValue(const std::vector<QueryParam>& params, std::string_view name)
{
    for (const auto& param : params)
        if (param.first == name)
            return true;
    return false;
}

// Accepts only digits with an optional leading minus. A value out of range gives the fallback and
// is not clamped: "150" with bounds 0 and 100 and fallback 7 gives 7.
long long toNumber(std::string_view text, long long min, long long max, long long fallback)
{
    // At most 18 digits stay below 10^18, which a long long holds, so the loop cannot overflow.
    if (text.empty() || text.size() > 18)
        return fallback;
    long long value = 0;
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative)
        i = 1;
    if (i == text.size())
        return fallback;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return fallback;
        value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    return value < min || value > max ? fallback : value;
}

std::string percentEncodeAll(std::string_view text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Where char is signed, bytes of Russian text are negative, and shifting them would give a
        // negative index into kDigits.
        const auto byte = static_cast<unsigned char>(c);
        if (isAsciiAlnum(byte)) {
            out += c;
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        }
    }
    return out;
}

// Expects raw text: an entity already in it would have its ampersand escaped again. Apostrophes
// are left alone, so attributes must use double quotes.
std::string htmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string quotesAs(std::string_view text, std::string_view entity)
{
    return replaceAll(std::string(text), "\"", entity);
}

// A quote opens at the start of the text or after a blank or an opening bracket, and closes
// anywhere else: ("abc") gets laquo before abc and raquo after it.
std::string guillemets(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') {
            out += text[i];
            continue;
        }
        const bool opening = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(';
        out += opening ? "&laquo;" : "&raquo;";
    }
    return out;
}

// Lower-case Russian letters are split between two lead bytes, D0 for the first half and D1 for
// the rest, hence the separate ranges. Other characters are copied byte by byte, and the length in
// bytes does not change.
std::string foldCase(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + 32);
            continue;
        }
        if ((c == 0xD0) && i + 1 < utf8.size()) {
            const auto d = static_cast<unsigned char>(utf8[i + 1]);
            if (d >= 0x90 && d <= 0x9F) {  // А..П -> а..п (D0 B0..D0 BF)
                out += static_cast<char>(0xD0);
                out += static_cast<char>(d + 0x20);
                ++i;
                continue;
            }
            if (d >= 0xA0 && d <= 0xAF) {  // Р..Я -> р..я (D1 80..D1 8F)
                out += static_cast<char>(0xD1);
                out += static_cast<char>(d - 0x20);
                ++i;
                continue;
            }
            if (d == 0x81) {  // Ё -> ё (D1 91)
                out += static_cast<char>(0xD1);
                out += static_cast<char>(0x91);
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

// The reverse of foldCase: both lower-case lead bytes lead back to D0.
std::string upperCase(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 32);
            continue;
        }
        if (i + 1 < utf8.size()) {
            const auto d = static_cast<unsigned char>(utf8[i + 1]);
            if (c == 0xD0 && d >= 0xB0 && d <= 0xBF) {  // а..п -> А..П (D0 90..D0 9F)
                out += static_cast<char>(0xD0);
                out += static_cast<char>(d - 0x20);
                ++i;
                continue;
            }
            if (c == 0xD1 && d >= 0x80 && d <= 0x8F) {  // р..я -> Р..Я (D0 A0..D0 AF)
                out += static_cast<char>(0xD0);
                out += static_cast<char>(d + 0x20);
                ++i;
                continue;
            }
            if (c == 0xD1 && d == 0x91) {  // ё -> Ё (D0 81)
                out += static_cast<char>(0xD0);
                out += static_cast<char>(0x81);
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string trimBlanks(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The unsigned cast keeps UTF-8 bytes, which are 128 or more, from counting as blanks.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string replaceAll(std::string text, std::string_view search, std::string_view replacement)
{
    // An empty search text would be found at the same position for ever.
    if (search.empty())
        return text;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(search, pos);
        if (hit == std::string::npos)
            break;
        out.append(text, pos, hit - pos);
        out += replacement;
        // Goes on after the hit in the source text, so a replacement is never searched again:
        // "aaa" with "aa" replaced by "b" gives "ba".
        pos = hit + search.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string groupThousands(long long value, std::string_view separator)
{
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    // The leading group takes the odd digits so that full threes remain: 1234567 starts with 1,
    // 123456 with 123.
    const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); i += 3) {
        out += separator;
        out += digits.substr(i, 3);
    }
    return negative ? "-" + out : out;
}

// The last two digits are the kopecks, padded to two places: 5 gives "0.05".
std::string money(long long kopecks)
{
    return groupThousands(kopecks / 100) + "." + twoDigits(static_cast<int>(kopecks % 100));
}

std::string recordsWord(long long count)
{
    const long long lastTwo = count % 100;
    const long long last = count % 10;
    // 11 to 14 are tested first because their last digit would mislead: 111 takes "записей",
    // although 21 takes "запись".
    if (lastTwo >= 11 && lastTwo <= 14)
        return "записей";
    if (last == 1)
        return "запись";
    if (last >= 2 && last <= 4)
        return "записи";
    return "записей";
}

std::string twoDigits(int value)
{
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

}  // namespace portal::text
