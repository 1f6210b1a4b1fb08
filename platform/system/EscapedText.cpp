/*
 * Walks the text once from the front. ASCII bytes are judged one at a time; anything from 0x80 up
 * goes through the UTF-8 decoder, and its whole sequence is then either kept or written out. The
 * yes-or-no check shares the ASCII test but never decodes, so a C1 control does not make it answer
 * true.
 */
#include "EscapedText.h"

#include "Utf8.h"

namespace {

bool IsAsciiControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// A byte without a short form takes four characters, high half first: 0x1B becomes "\x1B".
void AppendEscaped(std::string& escaped, unsigned char byte)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    switch (byte) {
    case '\n': escaped += "\\n"; break;
    case '\r': escaped += "\\r"; break;
    case '\t': escaped += "\\t"; break;
    default:
        escaped += "\\x";
        escaped += HEX[byte >> 4];
        escaped += HEX[byte & 0xF];
    }
}

} // namespace

bool AfxHasControlCharacter(std::string_view text)
{
    for (const char ch : text)
        if (IsAsciiControl(static_cast<unsigned char>(ch)))
            return true;
    return false;
}

std::string AfxEscapeControls(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    const auto* p = reinterpret_cast<const BYTE*>(text.data());
    for (size_t i = 0; i < text.size();) {
        if (p[i] < 0x80) {
            if (IsAsciiControl(p[i]))
                AppendEscaped(escaped, p[i]);
            else
                escaped += static_cast<char>(p[i]);
            ++i;
            continue;
        }
        char32_t ch = 0;
        // The loop moves on by nLength, so it must be at least 1. "€" decodes as three bytes and
        // is copied whole.
        const auto nLength = static_cast<size_t>(AfxDecodeUtf8(p + i, text.size() - i, ch));
        // A byte that begins no valid sequence decodes alone (a valid U+FFFD
        // takes three), and a C1 control is a character that controls.
        const bool bPrintable = nLength > 1 && !(ch >= 0x80 && ch <= 0x9F);
        for (size_t k = 0; k < nLength; ++k) {
            if (bPrintable)
                escaped += static_cast<char>(p[i + k]);
            else
                AppendEscaped(escaped, p[i + k]);
        }
        i += nLength;
    }
    return escaped;
}
