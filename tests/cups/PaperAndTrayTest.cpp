// Paper and tray reach the printer: what the server's simulator received
// from a form queue (lumo.ppd on it) and from the program printing to the
// driverless queue. The simulator's own default is Letter; the form
// queue's is A4.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CupsServerTest.h"
#include "ReceivedJob.h"

namespace {

struct TrayCase {
    const char* pszName;
    std::vector<std::string> queueDefaults; // lpadmin -o for the queue
    std::vector<std::string> jobOptions; // lp -o for the job
    const char* pszSize; // the paper the printer was asked for
    const char* pszSource; // the tray; empty: none named (the printer's auto)
};

void PrintTo(const TrayCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class PaperAndTrayTest : public CupsServerTest, public ::testing::WithParamInterface<TrayCase> {
protected:
    void TearDown() override
    {
        RunTool({"lpadmin", "-x", "trays"});
        CupsServerTest::TearDown();
    }
};

TEST_P(PaperAndTrayTest, FormQueueSendsThePaperAndTheTray)
{
    const TrayCase& c = GetParam();
    const std::string uri = PrinterUri();
    ASSERT_FALSE(uri.empty()) << "the printer simulator is not running";
    std::vector<std::string> admin = {"lpadmin", "-p", "trays", "-E", "-v", uri, "-P", LUMO_PPD};
    for (const std::string& o : c.queueDefaults)
        admin.insert(admin.end(), {"-o", o});
    ASSERT_EQ(RunTool(admin).nStatus, 0);

    std::vector<std::string> lp = {"lp", "-d", "trays"};
    for (const std::string& o : c.jobOptions)
        lp.insert(lp.end(), {"-o", o});
    lp.push_back(text);
    const int before = LastReceivedJobNumber();
    const ToolResult r = RunTool(lp);
    ASSERT_EQ(r.nStatus, 0) << r.strOutput;
    const auto job = WaitForReceivedJob(before);
    ASSERT_TRUE(job) << "the printer received nothing";
    EXPECT_EQ(job->MediaSize(), c.pszSize);
    EXPECT_EQ(job->MediaSource(), c.pszSource);
}

INSTANTIATE_TEST_SUITE_P(
    Trays, PaperAndTrayTest,
    ::testing::Values(TrayCase{"QueueDefaults", {}, {}, "21000x29700", ""},
                      TrayCase{"JobsPaper", {}, {"media=Letter"}, "21590x27940", ""},
                      TrayCase{"JobsTrayByPpdName", {}, {"InputSlot=Tray2"}, "21000x29700", "tray-2"},
                      TrayCase{"JobsTrayByMediaCol", {}, {"media-col={media-source=tray-2}"}, "21000x29700", "tray-2"},
                      TrayCase{"QueuesTray", {"InputSlot-default=Tray2"}, {}, "21000x29700", "tray-2"},
                      TrayCase{"JobsTrayOverQueuesTray", {"InputSlot-default=Tray2"}, {"InputSlot=Tray1"},
                               "21000x29700", "tray-1"},
                      TrayCase{"QueuesPaper", {"media-default=na_letter_8.5x11in"}, {}, "21590x27940", ""}),
    [](const ::testing::TestParamInfo<TrayCase>& info) { return info.param.pszName; });

using ProgramPaperTest = CupsServerTest;

TEST_F(ProgramPaperTest, ProgramSendsTheQueuesPaperWhenTheUserChoseNone)
{
    const int before = LastReceivedJobNumber();
    const ProgramResult r = RunProgram({LUMO_PROGRAM, "/pt", text, "sim", "1", "P"}, dir.Path(),
                                       {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_EQ(r.nStatus, 0) << r.strError;
    const auto job = WaitForReceivedJob(before);
    ASSERT_TRUE(job) << "the printer received nothing";
    // The driverless queue's default is the printer's own: Letter.
    EXPECT_EQ(job->MediaSize(), "21590x27940");
}

} // namespace
