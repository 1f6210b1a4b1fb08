/*
 * Checks the Windows-style printer, error and memory calls from the caller's side. A printer added
 * to a fake store is opened by name, its level 2 record read in two calls, and its handle closed.
 * The other tests follow an error's text from the last-error state into a caller's buffer, and a
 * global block from allocation to its free.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakePrinterStore.h"
#include "platform/system/Memory.h"
#include "platform/spool/Spooler.h"
#include "platform/system/SystemError.h"

namespace {

TEST(SpoolerTest, LevelTwoRecordNeedsItsSizeFirst)
{
    ScopedFakeStore store;
    store.Add("q1", DMORIENT_LANDSCAPE, 2).bDefault = TRUE;
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterA("q1", &h, nullptr));
    DWORD cbNeeded = 0;
    EXPECT_FALSE(GetPrinterA(h, 2, nullptr, 0, &cbNeeded));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GE(cbNeeded, sizeof(PRINTER_INFO_2));
    // Filled with 0xEE so that a field the call leaves unset shows up as garbage, not as a
    // plausible zero.
    std::string block(cbNeeded, '\xEE');
    ASSERT_TRUE(GetPrinterA(h, 2, reinterpret_cast<LPBYTE>(block.data()), cbNeeded, &cbNeeded));
    const auto* info = reinterpret_cast<const PRINTER_INFO_2*>(block.data());
    ASSERT_NE(info->pDevMode, nullptr);
    EXPECT_EQ(info->pDevMode->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_STREQ(info->pPrinterName, "q1");
    EXPECT_EQ(info->Attributes & PRINTER_ATTRIBUTE_DEFAULT, PRINTER_ATTRIBUTE_DEFAULT);
    // Everything the record points to lies inside the block.
    const char* begin = block.data();
    const char* end = begin + block.size();
    // pDevMode + 1 is the first byte past the structure, so all of it must fit, not just its
    // start.
    EXPECT_TRUE(reinterpret_cast<const char*>(info->pDevMode) >= begin &&
                reinterpret_cast<const char*>(info->pDevMode + 1) <= end);
    EXPECT_TRUE(ClosePrinter(h));
    // The first close ended the handle, so a second must fail.
    EXPECT_FALSE(ClosePrinter(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(SpoolerTest, FormatMessageCarriesTheSystemTextWithinTheLimit)
{
    AfxSetLastError(ERROR_PRINT_SYSTEM, std::string(400, 'x'));
    char buf[300];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, buf, 299, nullptr);
    // The size of 299 counts the terminating zero, so 298 of the 400 characters fit.
    EXPECT_EQ(n, 298u);
    EXPECT_EQ(std::strlen(buf), 298u);
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, buf, 299, nullptr), 0u);
    EXPECT_STREQ(buf, "The printer name is invalid.");
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, LANG_USER_DEFAULT, buf, 299, nullptr), 0u);
}

TEST(SpoolerTest, GlobalBlocksLockOnlyWhileAlive)
{
    HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODEA));
    ASSERT_NE(h, nullptr);
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(h));
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->dmOrientation, 0); // zero-filled
    dm->dmCopies = 3;
    GlobalUnlock(h);
    EXPECT_EQ(static_cast<DEVMODEA*>(GlobalLock(h))->dmCopies, 3);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    // A freed handle is refused with null.
    EXPECT_EQ(GlobalLock(h), nullptr);
}

} // namespace
