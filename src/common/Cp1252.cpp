/*
 * Converts between Windows-1252 bytes and UTF-8. Bytes 0x80-0x9F go through kHigh, and all other
 * bytes map to the code point of the same value. In the other direction, code points with no
 * single byte become '?', and malformed UTF-8 bytes are passed through unchanged.
 */
#include "common/Cp1252.h"

#include <array>
#include <cstdint>

namespace velt::cp1252 {
namespace {

// Code points of bytes 0x80-0x9F; the rest of Windows-1252 equals Latin-1.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes, which is enough for every code point toUtf8 produces (the largest in
// the tables is below 0x10000).
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Inverse of the byte mapping: a code point is returned as itself when below 0x80 or in 0xA0-0xFF,
// otherwise it is looked up in kHigh; anything unmatched, such as any four-byte character, becomes
// '?'.
char toByte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

// Byte 0xE9 becomes the two bytes C3 A9, and 0x80 becomes the three-byte form of kHigh[0].
std::string toUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (unsigned char c : text) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0xA0)
            appendUtf8(out, kHigh[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

std::string fromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {  // a stray byte: keep it, it was probably Windows-1252 already
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A sequence cut short by the end of the text adds a single '?' and ends the conversion.
        if (i + len > text.size()) {
            out += '?';
            break;
        }
        bool valid = true;
        for (std::size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // When a continuation byte is bad, only the lead byte is copied as it stands, and decoding
        // starts again at the next byte.
        if (!valid) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        out += toByte(cp);
        i += len;
    }
    return out;
}

}  // namespace velt::cp1252
