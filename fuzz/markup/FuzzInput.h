#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The fuzz bytes as the arguments of one call: the parts between NUL bytes,
// each decoded from UTF-8 (so seeds stay readable and Cyrillic comes through;
// a malformed sequence becomes U+FFFD). A part that is not there is empty.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // Takes one byte off the front (0 when none is left).
    uint8_t takeByte()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }

    QString part(int index) const
    {
        size_t begin = 0;
        for (int i = 0; i < index; ++i) {
            while (begin < m_size && m_data[begin] != 0)
                ++begin;
            if (begin == m_size)
                return {};
            ++begin;
        }
        size_t end = begin;
        while (end < m_size && m_data[end] != 0)
            ++end;
        return QString::fromUtf8(reinterpret_cast<const char*>(m_data + begin), qsizetype(end - begin));
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// Stops the run, with the broken invariant named, so that libFuzzer keeps the input.
inline void expect(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Inputs up to this many characters are also run through the literal
// transcriptions, which are quadratic.
constexpr qsizetype kLiteralLimit = 1500;
