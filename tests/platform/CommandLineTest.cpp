/*
 * Checks how separate words are joined into one command line string, and that a line set whole
 * comes back untouched. Both tests write process-wide state and read it through GetCommandLineA,
 * so each sets its own input before it reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/CommandLine.h"

namespace {

// Returns a copy, so the result no longer depends on the buffer behind GetCommandLineA when the
// next row replaces the words.
std::string Rebuild(const std::vector<std::string>& args)
{
    AfxSetCommandWords(args);
    return GetCommandLineA();
}

// Words with a blank or TAB, and empty ones, gain quotes. For the program, "/opt/tools/my lumo\t2"
// is cut to "my lumo\t2" and then to "mylumo2"; an empty base name becomes "lumo".
TEST(CommandLineTest, RebuildsTheWindowsForm)
{
    struct Case {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"lumo", "/p", "bolla.txt", "2", "L"}, "lumo /p bolla.txt 2 L"},
        {{"lumo", "my file.txt"}, "lumo \"my file.txt\""},
        {{"lumo", "a\tb", ""}, "lumo \"a\tb\" \"\""},
        // the program is named by its base name without blanks, never in quotes
        {{"/opt/my tools/lumo", "bolla.txt"}, "lumo bolla.txt"},
        {{"/usr/bin/lumo", "/p", "my file.txt"}, "lumo /p \"my file.txt\""},
        {{"/opt/tools/my lumo\t2", "a"}, "mylumo2 a"},
        {{"/opt/tools/", "a"}, "lumo a"},
        {{"", "a"}, "lumo a"},
        // the printer name is always quoted, blank or not
        {{"lumo", "/px", "bolla.txt", "Laser Jet III", "1", "L"}, "lumo /px bolla.txt \"Laser Jet III\" 1 L"},
        {{"lumo", "/px", "bolla.txt", "pdf", "1", "L"}, "lumo /px bolla.txt \"pdf\" 1 L"},
        {{"lumo", "/p", "/pt", "bolla.txt", "q", "drv", "port"}, "lumo /p /pt bolla.txt \"q\" drv port"},
        {{"lumo", "/px", "bolla.txt", "\"Laser\""}, "lumo /px bolla.txt \"Laser\""},
        {{"lumo", "/px", "bolla.txt"}, "lumo /px bolla.txt"},
        {{"lumo", "bolla.txt", "/px", "x", "y"}, "lumo bolla.txt /px x y"}, // not in a switch position
        {{"lumo"}, "lumo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rebuild(c.args), c.line);
}

TEST(CommandLineTest, RawLineIsKeptAsGiven)
{
    AfxSetRawCommandLine("  x  \"y z\"  ");
    EXPECT_STREQ(GetCommandLineA(), "  x  \"y z\"  ");
    // A null line reads back as an empty string, not as a null pointer, and leaves nothing set for
    // later tests.
    AfxSetRawCommandLine(nullptr);
    EXPECT_STREQ(GetCommandLineA(), "");
}

} // namespace
