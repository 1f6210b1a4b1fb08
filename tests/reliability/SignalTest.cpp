// lumo ended by a signal, as a user (Ctrl-C), a closing terminal or the
// system ends it: a job under way is abandoned (its temporary PDF removed,
// nothing claimed as printed) and the program dies of the same signal once it
// has cleaned up; a program waiting for its user ends as well.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "FaultSupport.h"
#include "TestSupport.h"

namespace {

// Long enough that a job stopped as soon as it starts is far from its end.
constexpr int LONG_REPORT_PAGES = 1000;

TEST(SignalTest, MidJobTheTemporaryPdfGoesAndTheProgramDiesOfTheSignal)
{
    for (const int nSignal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(nSignal));
        TempDir dir;
        dir.Write("rapporto.txt", MarkedReport("SEGNALE", LONG_REPORT_PAGES));
        // The PDF of an earlier run is neither replaced nor removed.
        const std::string pdf = dir.Write("rapporto.txt.pdf", "earlier PDF");
        RunningProgram lumo({LUMO_PROGRAM, "/p", "rapporto.txt"}, dir.Path());
        ASSERT_TRUE(lumo.StopWhen([&] { return HasTemporaryPdf(dir.Path(), "rapporto.txt"); }));
        lumo.Signal(nSignal);
        lumo.Signal(SIGCONT);
        const ProgramResult result = lumo.Wait();
        EXPECT_EQ(result.nSignal, nSignal) << "status " << result.nStatus << ": " << result.strError;
        EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"rapporto.txt", "rapporto.txt.pdf"}));
        EXPECT_EQ(FileText(pdf), "earlier PDF");
    }
}

TEST(SignalTest, AProgramWaitingForItsUserEndsOnASignal)
{
    TempDir dir;
    dir.Write("rapporto.txt", MarkedReport("ATTESA", 3));
    // The preview waits for its user, on the offscreen platform here.
    const std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
    for (const int nSignal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(nSignal));
        RunningProgram lumo({LUMO_PROGRAM, "rapporto.txt"}, dir.Path(), env);
        ASSERT_TRUE(lumo.WaitUntilIdle());
        lumo.Signal(nSignal);
        const ProgramResult result = lumo.Wait(30);
        EXPECT_EQ(result.nSignal, nSignal) << "status " << result.nStatus << ": " << result.strError;
    }
}

TEST(SignalTest, ASignalIgnoredAtStartStaysIgnored)
{
    TempDir dir;
    dir.Write("rapporto.txt", MarkedReport("NOHUP", 3));
    // nohup starts the program with SIGHUP ignored: a closing terminal must
    // not end it, while SIGTERM still does.
    RunningProgram lumo({"/usr/bin/nohup", LUMO_PROGRAM, "rapporto.txt"}, dir.Path(), {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(lumo.WaitUntilIdle());
    lumo.Signal(SIGHUP);
    EXPECT_TRUE(lumo.WaitUntilIdle()) << "SIGHUP ended a program started under nohup";
    lumo.Signal(SIGTERM);
    const ProgramResult result = lumo.Wait(30);
    EXPECT_EQ(result.nSignal, SIGTERM) << "status " << result.nStatus << ": " << result.strError;
}

} // namespace
