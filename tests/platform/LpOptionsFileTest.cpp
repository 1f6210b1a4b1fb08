// The saved destinations of the lpoptions files, read as libcups reads them:
// the same lines, names and options, whatever the file's line ends, comments,
// blanks and stray bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/spool/LpOptionsFile.h"

namespace {

struct Dest {
    std::string name, instance, options;
    bool bDefault;
    bool operator==(const Dest&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Dest& d)
{
    return os << (d.bDefault ? "Default " : "Dest ") << "[" << d.name << "]/[" << d.instance << "] [" << d.options
              << "]";
}

// The destinations saved in a user's lpoptions holding these bytes.
std::vector<Dest> Read(const std::string& bytes)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() + "/home/.cups");
    dir.Write("home/.cups/lpoptions", bytes);
    const ScopedEnv home("HOME", dir.Path() + "/home");
    const ScopedEnv root("CUPS_SERVERROOT", dir.Path() + "/no-server-root");
    std::vector<Dest> dests;
    for (const SAVEDDEST& d : AfxReadSavedDests())
        dests.push_back({d.strName, d.strInstance, d.strOptions, d.bDefault});
    return dests;
}

TEST(LpOptionsFileTest, LinesAsLibcupsReadsThem)
{
    const std::string longName(9000, 'n');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Dest> dests;
    } cases[] = {
        {"plain lines", "Dest q1 copies=2 media=A4\nDefault q2\n",
         {{"q1", "", "copies=2 media=A4", false}, {"q2", "", "", true}}},
        {"an instance, keys in any case", "DEST q1/draft copies=3\ndefault Q2/x\n",
         {{"q1", "draft", "copies=3", false}, {"Q2", "x", "", true}}},
        // Windows line ends, and a bare CR, end lines as LF does: no CR is
        // ever part of a name.
        {"CR LF", "Dest gone\r\nDefault q1\r\n", {{"gone", "", "", false}, {"q1", "", "", true}}},
        {"bare CR", "Dest a x=1\rDest b\r", {{"a", "", "x=1", false}, {"b", "", "", false}}},
        // A NUL byte ends the line's text.
        {"NUL in the name", std::string("Dest q\0LUMO Dest q1 copies=2\nDest b\n", 36),
         {{"q", "", "", false}, {"b", "", "", false}}},
        // The first '#' begins a comment; a backslash before it keeps it.
        {"comments", "# saved by lpoptions\nDest gone#x copies=2\nDest a copies=2 # two\n",
         {{"gone", "", "", false}, {"a", "", "copies=2", false}}},
        {"escaped #", "Dest a x=1\\#2 y=#3\n", {{"a", "", "x=1#2 y=#3", false}}},
        // Blanks of any kind around the line and between its words.
        {"leading and trailing blanks", "  \tDest  q1 copies=2 \t \n\v\fDefault\tq2\n",
         {{"q1", "", "copies=2", false}, {"q2", "", "", true}}},
        {"a key alone, other keys", "Dest\nDest   \nPrinter q1\nDestination q2\n", {}},
        // A line longer than libcups's buffer goes on as the next line.
        {"long line", "Dest " + longName + " x=1\n",
         {{longName.substr(0, 8186), "", "", false}}},
        {"long line that goes on as a Dest line", "Dest a " + std::string(8184, 'x') + "Dest b y=2\n",
         {{"a", "", std::string(8184, 'x'), false}, {"b", "", "y=2", false}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.bytes), c.dests) << c.what;
}

} // namespace
