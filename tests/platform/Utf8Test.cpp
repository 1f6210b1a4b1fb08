// UTF-8 as the page reader decodes it, the check of a whole text, and the
// way back from a character to the byte of the face's code page.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/Charset.h"
#include "platform/system/Utf8.h"

namespace {

// The pointer borrows the string's memory: a temporary passed here lasts only to the end of the
// full expression that makes the call.
const BYTE* Bytes(const std::string& s)
{
    return reinterpret_cast<const BYTE*>(s.data());
}

TEST(Utf8Test, DecodesWellFormedSequencesAndRefusesTheRest)
{
    struct Case {
        const char* name;
        std::string bytes;
        // Bytes consumed. A refused sequence consumes just one and gives U+FFFD, so decoding
        // resumes at the very next byte: in LatinOne the space after 0xE0 is kept.
        int nLength;
        char32_t ch;
    } cases[] = {
        {"Ascii", "A", 1, U'A'},
        {"TwoBytes", "\xC3\xA0", 2, U'à'},
        {"ThreeBytes", "\xE2\x82\xAC", 3, U'€'},
        {"FourBytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
        {"LoneContinuation", "\x80", 1, 0xFFFD},
        {"Overlong", "\xC0\xAF", 1, 0xFFFD},
        {"OverlongThree", "\xE0\x80\xAF", 1, 0xFFFD},
        {"Surrogate", "\xED\xA0\x80", 1, 0xFFFD},
        {"PastUnicode", "\xF4\x90\x80\x80", 1, 0xFFFD},
        {"CutShort", "\xE2\x82", 1, 0xFFFD},
        {"LatinOne", "\xE0 ", 1, 0xFFFD},
    };
    for (const Case& c : cases) {
        char32_t ch = 0;
        EXPECT_EQ(AfxDecodeUtf8(Bytes(c.bytes), c.bytes.size(), ch), c.nLength) << c.name;
        EXPECT_EQ(ch, c.ch) << c.name;
    }
}

TEST(Utf8Test, WholeTextCheckInPiecesOfAnySize)
{
    struct Case {
        const char* name;
        std::string text;
        // True needs more than valid bytes: a BOM or at least one multi-byte character must be
        // there too. Plain ASCII and an empty text are therefore false, as is a text that ends
        // inside a sequence.
        bool bUtf8;
    } cases[] = {
        {"ItalianAccents", "Citt\xC3\xA0 \xE2\x82\xAC 12,50\r\n", true},
        {"BomAlone", "\xEF\xBB\xBFPLAIN\r\n", true},
        {"PlainAscii", "PLAIN ASCII\r\n", false},
        {"Windows1252", "Citt\xE0 \x80 12,50\r\n", false},
        {"CutAtTheEnd", "Citt\xC3\xA0 \xE2\x82", false},
        {"InvalidInTheMiddle", "Citt\xC3\xA0 \xFF ok\r\n", false},
        {"Empty", "", false},
    };
    for (const Case& c : cases) {
        // Small pieces cut sequences apart, so the check must carry its state from one Feed to the
        // next. In ItalianAccents, pieces of 3 put E2 82 at the end of one and AC at the start of
        // the following one; 1000 takes the text whole.
        for (size_t piece : {size_t{1}, size_t{3}, size_t{1000}}) {
            CUtf8Check check;
            for (size_t at = 0; at < c.text.size(); at += piece)
                check.Feed(Bytes(c.text) + at, std::min(piece, c.text.size() - at));
            EXPECT_EQ(check.IsUtf8() != FALSE, c.bUtf8) << c.name << " in pieces of " << piece;
        }
    }
}

TEST(Utf8Test, WholeLengthStopsBeforeACutSequence)
{
    EXPECT_EQ(AfxUtf8WholeLength(Bytes("AB\xC3\xA0"), 4), 4u);
    // C3 opens a two-byte sequence whose second byte has not come, so the whole part ends before
    // it, at 2.
    EXPECT_EQ(AfxUtf8WholeLength(Bytes("AB\xC3"), 3), 2u);
    EXPECT_EQ(AfxUtf8WholeLength(Bytes("AB\xE2\x82"), 4), 2u);
    EXPECT_EQ(AfxUtf8WholeLength(Bytes("AB\xF0\x9F\x98"), 5), 2u);
    EXPECT_EQ(AfxUtf8WholeLength(Bytes("ABC"), 3), 3u);
}

// Every character of a code page comes back to its byte, and no character
// is ever given a control byte the reader would act on.
TEST(CharsetTest, EncodingIsTheInverseOfDecoding)
{
    for (BYTE nCharSet : {DEFAULT_CHARSET, ANSI_CHARSET, OEM_CHARSET}) {
        for (int b = 0x20; b <= 0xFF; ++b) {
            const char16_t ch = DecodeCharsetByte(nCharSet, static_cast<BYTE>(b));
            // U+25A1 is left out of the round trip because it encodes to 0, as checked below, and
            // so cannot lead back to a byte.
            if (ch != 0x25A1) {
                EXPECT_EQ(EncodeCharsetChar(nCharSet, ch), b) << int(nCharSet) << " " << b;
            }
        }
        for (char32_t ch = 0x80; ch < 0x10000; ++ch) {
            const BYTE b = EncodeCharsetChar(nCharSet, ch);
            // 0 means the code page has no such character.
            EXPECT_TRUE(b == 0 || b >= 0x7F) << std::hex << static_cast<unsigned>(ch);
            // A byte is given only for an exact match, never for a lookalike: U+2500 becomes 0xC4
            // in the OEM set but 0 in the default one.
            EXPECT_TRUE(b == 0 || DecodeCharsetByte(nCharSet, b) == ch);
        }
    }
    EXPECT_EQ(EncodeCharsetChar(DEFAULT_CHARSET, U'€'), 0x80);
    EXPECT_EQ(EncodeCharsetChar(DEFAULT_CHARSET, U'à'), 0xE0);
    EXPECT_EQ(EncodeCharsetChar(DEFAULT_CHARSET, U'─'), 0);
    EXPECT_EQ(EncodeCharsetChar(DEFAULT_CHARSET, 0x25A1), 0);
    EXPECT_EQ(EncodeCharsetChar(OEM_CHARSET, U'─'), 0xC4);
    EXPECT_EQ(EncodeCharsetChar(OEM_CHARSET, U'☺'), 0); // a control byte's symbol
    EXPECT_EQ(AfxCharsetCodePage(DEFAULT_CHARSET), 1252);
    EXPECT_EQ(AfxCharsetCodePage(ANSI_CHARSET), 1252);
}

} // namespace
