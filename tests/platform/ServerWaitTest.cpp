// Calls to the print server under a wait: a batch job's run where they are
// made; a window's on a thread of their own while the wait runs, given up
// when the user says so or the time is over, and given up at once after that.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ServerWaitSupport.h"
#include "SilentServer.h"
#include "platform/spool/CupsPrinterStore.h"
#include "platform/spool/Testing.h"
#include "platform/system/SystemError.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string LastErrorText()
{
    char text[600] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, text, sizeof text - 1,
                   nullptr);
    return text;
}

// Sets the time a wait has, for one test.
class ScopedWaitLimit {
public:
    explicit ScopedWaitLimit(std::chrono::milliseconds limit) : m_previous(AfxSetServerWaitLimit(limit)) {}
    ~ScopedWaitLimit() { AfxSetServerWaitLimit(m_previous); }
    ScopedWaitLimit(const ScopedWaitLimit&) = delete;
    ScopedWaitLimit& operator=(const ScopedWaitLimit&) = delete;

private:
    std::chrono::milliseconds m_previous;
};

TEST(ServerWaitTest, WithoutAWaitTheCallRunsWhereItIsMade)
{
    std::thread::id ranOn;
    EXPECT_EQ(AfxCallServer("q1", [&] { ranOn = std::this_thread::get_id(); }), SERVERCALL::Answered);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(ServerWaitTest, UnderAWaitTheCallRunsElsewhereWhileTheWaitTakesItsTurns)
{
    CountingWait wait;
    const CServerWaitScope scope(wait);
    auto ranOn = std::make_shared<std::thread::id>();
    const SERVERCALL answer = AfxCallServer("q1", [ranOn] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        *ranOn = std::this_thread::get_id();
    });
    EXPECT_EQ(answer, SERVERCALL::Answered);
    EXPECT_NE(*ranOn, std::this_thread::get_id());
    EXPECT_GE(wait.nTurns, 3);
    EXPECT_TRUE(wait.bOnWaitingThread);
    EXPECT_FALSE(wait.HasGivenUp());
}

class SilentServerWaitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Listening()); }

    SilentServer server;
    CCupsPrinterStore store;
};

// The margins of a printer whose server never answers: none, at the time.
TEST_F(SilentServerWaitTest, TheTimeEndsTheWaitAndIsToldOfByPrinterAndServer)
{
    const ScopedWaitLimit limit(std::chrono::milliseconds(500));
    CountingWait wait;
    const CServerWaitScope scope(wait);
    const auto start = Clock::now();
    const SHEETMARGINS margins = store.Margins("q1", 21000, 29700);
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(margins.left + margins.top + margins.right + margins.bottom, 0);
    EXPECT_GE(elapsed, std::chrono::milliseconds(450));
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_GT(server.BytesReceived(), 0u);
    EXPECT_TRUE(wait.HasGivenUp());
    EXPECT_EQ(GetLastError(), ERROR_PRINT_SYSTEM);
    EXPECT_EQ(LastErrorText(), "La stampante \"q1\" non risponde: il server di stampa " + server.Path() +
                                   " non ha risposto in 1 secondo.");

    // The same job asks no more: it gives up at once, for the same reason.
    const int nTurns = wait.nTurns;
    const auto again = Clock::now();
    store.Margins("q1", 14800, 21000);
    EXPECT_LT(Clock::now() - again, std::chrono::milliseconds(100));
    EXPECT_EQ(wait.nTurns, nTurns);
    EXPECT_EQ(LastErrorText(), "La stampante \"q1\" non risponde: il server di stampa " + server.Path() +
                                   " non ha risposto in 1 secondo.");
}

TEST_F(SilentServerWaitTest, GivingUpEndsTheWaitAtOnce)
{
    CountingWait wait(3);
    const CServerWaitScope scope(wait);
    const auto start = Clock::now();
    store.Margins("q1", 21000, 29700);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(wait.nTurns, 3);
    EXPECT_TRUE(wait.HasGivenUp());
    EXPECT_EQ(LastErrorText(), "The print job to \"q1\" was abandoned.");
}

} // namespace
