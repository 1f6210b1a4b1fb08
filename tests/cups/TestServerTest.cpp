// The private server itself: a job sent to a queue ends up in the queue's file,
// which is what tests of printing will read.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "CupsServerTest.h"

namespace {

using TestServerTest = CupsServerTest;

TEST_F(TestServerTest, AJobLandsInTheQueueFile)
{
    const std::string file = dir.Write("job.txt", "Lumo test page\r\n");
    const std::string output = std::string(LUMO_CUPSD_DIR) + "/q2.prn";
    const ToolResult r = RunTool({"lp", "-d", "q2", "-t", "lumo-test", file});
    ASSERT_EQ(r.nStatus, 0) << r.strOutput;
    // Waits for the queue to empty, for a bounded while.
    for (int i = 0; i < 300 && !RunTool({"lpstat", "-o", "q2"}).strOutput.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(RunTool({"lpstat", "-o", "q2"}).strOutput, "") << "the job did not finish";
    std::ifstream in(output, std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(printed.rfind("%!PS", 0), 0u) << "the generic PostScript driver wrote " << printed.size() << " bytes";
    EXPECT_NE(RunTool({"lpstat", "-W", "completed", "-o", "q2"}).strOutput.find("q2-"), std::string::npos);
}

} // namespace
