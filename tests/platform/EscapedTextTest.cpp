// Text from outside written where a reader acts on what it sees (a print
// server's control channel, a terminal): valid UTF-8 as it is, every
// control character and every byte that is not UTF-8 written out.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/EscapedText.h"

namespace {

TEST(EscapedTextTest, WritesOutControlsAndWhatIsNotUtf8)
{
    const struct {
        const char* pszName;
        std::string text;
        std::string escaped;
    } cases[] = {
        {"Ascii", "Bolla N. 7 (copia)", "Bolla N. 7 (copia)"},
        {"Empty", "", ""},
        {"ItalianAndEuro", "Citt\xC3\xA0 \xE2\x82\xAC 10,00", "Citt\xC3\xA0 \xE2\x82\xAC 10,00"},
        {"FourBytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"NoBreakSpace", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
        {"ReplacementCharacter", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"LineBreaks", "a\nSTATE:+paused\r\tb", "a\\nSTATE:+paused\\r\\tb"},
        {"AsciiControls", std::string("\x01\x1B[2J\x7F\0", 7), "\\x01\\x1B[2J\\x7F\\x00"},
        // C1 controls: as bytes alone (never UTF-8), and as UTF-8 characters.
        {"C1Bytes", "\x85\x9B" "2J\x80\x9F", "\\x85\\x9B2J\\x80\\x9F"},
        {"C1Characters", "\xC2\x85\xC2\x9B" "2J\xC2\x80\xC2\x9F", "\\xC2\\x85\\xC2\\x9B2J\\xC2\\x80\\xC2\\x9F"},
        {"LatinOne", "citt\xE0 \xE8", "citt\\xE0 \\xE8"},
        {"Overlong", "\xC0\xAF", "\\xC0\\xAF"},
        {"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"PastUnicode", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"CutAtTheEnd", "euro \xE2\x82", "euro \\xE2\\x82"},
        {"CutByAscii", "\xE2\x82X", "\\xE2\\x82X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string escaped = AfxEscapeControls(c.text);
        EXPECT_EQ(escaped, c.escaped);
        // Written out once, a text stays as it is written out again.
        EXPECT_EQ(AfxEscapeControls(escaped), escaped);
    }
}

TEST(EscapedTextTest, ControlCharactersOfAscii)
{
    EXPECT_FALSE(AfxHasControlCharacter("bolla.bmp"));
    EXPECT_FALSE(AfxHasControlCharacter("modulo \xE8 \xC2\x85.bmp")); // no line can break on these
    EXPECT_TRUE(AfxHasControlCharacter("x.bmp\nPPD:"));
    EXPECT_TRUE(AfxHasControlCharacter(std::string("a\0b", 3)));
    EXPECT_TRUE(AfxHasControlCharacter("\x7F"));
}

} // namespace
