// The framework's reading of the arguments: which shell command, which file,
// and the printer, driver and port of print-to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/CommandLineInfo.h"

namespace {

// Each row becomes an argv, goes through AfxSetArgs and is parsed into a fresh CCommandLineInfo,
// whose five fields are then compared. Surplus words reach none of them: "/p bolla.txt 2" gives
// FilePrint with the file bolla.txt, and the 2 shows up nowhere. Letter case counts, so "/P"
// leaves the command at FileOpen.
TEST(CommandLineInfoTest, ArgumentsAreClassifiedAsTheShellGivesThem)
{
    TempDir dir;
    // A real file under a rooted path, which begins with the same slash that marks a flag.
    const std::string rooted = dir.Write("bolla.txt", "A\r\n");
    struct Case {
        std::vector<std::string> args;
        int nCommand;
        std::string file, printer, driver, port;
    };
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, "", "", "", ""},
        {{"bolla.txt", "2", "L"}, CCommandLineInfo::FileOpen, "bolla.txt", "", "", ""},
        {{"/p", "bolla.txt", "2"}, CCommandLineInfo::FilePrint, "bolla.txt", "", "", ""},
        {{"-p", "bolla.txt"}, CCommandLineInfo::FilePrint, "bolla.txt", "", "", ""},
        {{"/P", "bolla.txt"}, CCommandLineInfo::FileOpen, "bolla.txt", "", "", ""},
        {{"/px", "bolla.txt", "laser", "1", "L"}, CCommandLineInfo::FileOpen, "bolla.txt", "", "", ""},
        {{"/p", "/px", "bolla.txt", "laser"}, CCommandLineInfo::FilePrint, "bolla.txt", "", "", ""},
        {{"/pt", "bolla.txt", "laser ufficio", "drv", "LPT1:", "x"},
         CCommandLineInfo::FilePrintTo, "bolla.txt", "laser ufficio", "drv", "LPT1:"},
        {{"/dde"}, CCommandLineInfo::FileDDE, "", "", "", ""},
        {{"/unregserver", "bolla.txt"}, CCommandLineInfo::AppUnregister, "bolla.txt", "", "", ""},
        {{"-Embedding", "bolla.txt"}, CCommandLineInfo::FileOpen, "bolla.txt", "", "", ""},
        // The usage text's order: the printer name is taken as the file.
        {{"/px", "Laser Jet III", "bolla.txt"}, CCommandLineInfo::FileOpen, "Laser Jet III", "", "", ""},
        // Absolute paths are files, not flags.
        {{"/p", rooted}, CCommandLineInfo::FilePrint, rooted, "", "", ""},
        {{rooted}, CCommandLineInfo::FileOpen, rooted, "", "", ""},
        {{"/pt", rooted, "/dev/lp0", "drv", "port"}, CCommandLineInfo::FilePrintTo, rooted, "/dev/lp0", "drv", "port"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"lumo"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        // The pointers refer into the strings of words, so words must be complete by now: a later
        // insert could move the strings and leave argv dangling.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        // The closing null follows the C convention for argv and is not part of the count passed
        // on.
        argv.push_back(nullptr);
        AfxSetArgs(static_cast<int>(words.size()), argv.data());
        CCommandLineInfo info;
        AfxGetApp()->ParseCommandLine(info);
        // The label is the first argument alone, so a failure in any row that begins with /p reads
        // the same.
        const std::string name = words.size() > 1 ? words[1] : "(none)";
        EXPECT_EQ(info.m_nShellCommand, c.nCommand) << name;
        EXPECT_EQ(info.m_strFileName.str(), c.file) << name;
        EXPECT_EQ(info.m_strPrinterName.str(), c.printer) << name;
        EXPECT_EQ(info.m_strDriverName.str(), c.driver) << name;
        EXPECT_EQ(info.m_strPortName.str(), c.port) << name;
    }
    // The arguments are process-wide, and the strings behind them end with each round, so none may
    // stay set for later tests.
    AfxSetArgs(0, nullptr);
}

} // namespace
