// Jobs to CUPS queues through the job sink, against the private server: the
// job's settings arrive as job attributes, the document is printed into the
// queue's file, and a job that is abandoned or cut off is never printed.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CupsServerTest.h"
#include "ServerWaitSupport.h"
#include "platform/spool/CupsPrinterStore.h"
#include "platform/spool/JobSink.h"
#include "platform/spool/PaperSizes.h"
#include "platform/system/SystemError.h"

namespace {

using CupsJobSinkTest = CupsServerTest;

// A one-page PDF with a line of text, its cross-reference table worked out.
std::string OnePagePdf(const std::string& strText)
{
    const std::string content = "BT /F1 24 Tf 72 720 Td (" + strText + ") Tj ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 595] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string LastErrorText()
{
    char text[600] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, text, sizeof text - 1,
                   nullptr);
    return text;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every attribute of a job as the server holds it, as text ("landscape" for
// orientation-requested 4).
std::map<std::string, std::string> JobAttributes(int nJob)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/q1");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nJob);
    // The job's owner: the server shows its name only to its owner.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::map<std::string, std::string> attributes;
    for (ipp_attribute_t* attr = ippFirstAttribute(response); attr; attr = ippNextAttribute(response)) {
        if (!ippGetName(attr))
            continue;
        char value[1024];
        ippAttributeString(attr, value, sizeof value);
        attributes[ippGetName(attr)] = value;
    }
    ippDelete(response);
    return attributes;
}

JOBSETTINGS Job(const std::string& strPrinter, const DEVMODEA& dm = {})
{
    JOBSETTINGS job;
    job.strPrinter = strPrinter;
    job.strTitle = "bolla.txt";
    job.dm = dm;
    return job;
}

// Sends a whole PDF to q1 in a few writes and returns the job's number, 0
// when the job did not go.
int SendToQ1(const JOBSETTINGS& job, std::string* pReceipt = nullptr)
{
    auto sink = AfxOpenJobSink(job);
    if (!sink) {
        ADD_FAILURE() << LastErrorText();
        return 0;
    }
    const std::string pdf = OnePagePdf("Lumo");
    const size_t half = pdf.size() / 2;
    if (!sink->Write(pdf.data(), half) || !sink->Write(pdf.data() + half, pdf.size() - half) || !sink->Finish()) {
        ADD_FAILURE() << LastErrorText();
        return 0;
    }
    if (pReceipt)
        *pReceipt = sink->Receipt();
    return LastJob("q1");
}

TEST_F(CupsJobSinkTest, TheJobArrivesWithItsSettingsAndIsPrinted)
{
    const std::string output = std::string(LUMO_CUPSD_DIR) + "/q1.prn";
    std::filesystem::remove(output);
    DEVMODEA dm{};
    dm.dmFields = DM_COPIES | DM_ORIENTATION | DM_PAPERSIZE | DM_DUPLEX;
    dm.dmCopies = 2;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmPaperSize = DMPAPER_A5;
    dm.dmDuplex = DMDUP_VERTICAL;
    std::string receipt;
    const int nJob = SendToQ1(Job("q1", dm), &receipt);
    ASSERT_GT(nJob, 0);
    EXPECT_EQ(receipt, "request id is q1-" + std::to_string(nJob) + " (1 file(s))");

    ASSERT_TRUE(WaitForQueueEmpty("q1"));
    auto attributes = JobAttributes(nJob);
    EXPECT_EQ(attributes["job-state"], "completed");
    EXPECT_EQ(attributes["job-name"], "bolla.txt");
    EXPECT_EQ(attributes["copies"], "2");
    EXPECT_EQ(attributes["orientation-requested"], "landscape");
    EXPECT_EQ(attributes["media"], "iso_a5_148x210mm");
    EXPECT_EQ(attributes["sides"], "two-sided-long-edge");
    EXPECT_EQ(attributes["document-format-supplied"], "application/pdf");

    // The queue's driver made PostScript of it, on A5, two copies asked.
    const std::string printed = ReadAll(output);
    EXPECT_EQ(printed.rfind("%!PS", 0), 0u) << printed.size() << " bytes";
    EXPECT_NE(printed.find("%%PageBoundingBox: 0 0 420 595"), std::string::npos);
    EXPECT_NE(printed.find("NumCopies 2"), std::string::npos);
}

// The receipt is lp's own line for the same kind of job.
TEST_F(CupsJobSinkTest, TheReceiptReadsAsLpWritesIt)
{
    const std::string file = dir.Write("bolla.pdf", OnePagePdf("lp"));
    const ToolResult lp = RunTool({"lp", "-d", "q1", file});
    ASSERT_EQ(lp.nStatus, 0) << lp.strOutput;
    const std::string lpJob = "q1-" + std::to_string(LastJob("q1"));
    std::string receipt;
    const int nJob = SendToQ1(Job("q1"), &receipt);
    ASSERT_GT(nJob, 0);
    std::string expected = lp.strOutput;
    expected.replace(expected.find(lpJob), lpJob.size(), "q1-" + std::to_string(nJob));
    EXPECT_EQ(receipt + "\n", expected);
    EXPECT_TRUE(WaitForQueueEmpty("q1"));
}

// Only the settings the device mode names go with the job; a user size goes
// as CUPS names it; a title that is no IPP name is made one, not refused.
TEST_F(CupsJobSinkTest, OnlyTheNamedSettingsGoAndEveryValueIsOneCupsTakes)
{
    struct Case {
        const char* name;
        DWORD dwFields;
        short nPaper, nWidth, nLength, nDuplex;
        std::string strTitle;
        std::map<std::string, std::string> expected; // "" : the job has no such attribute
    } cases[] = {
        {"user size", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_DUPLEX | DM_ORIENTATION, DMPAPER_USER,
         1234, 2345, DMDUP_HORIZONTAL, "bolla.txt",
         {{"media", "custom_123.4x234.5mm_123.4x234.5mm"},
          {"sides", "two-sided-short-edge"},
          {"orientation-requested", "landscape"},
          {"copies", ""}}},
        {"user size of a named paper", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, 1480, 2100, 0,
         "bolla.txt", {{"media", "iso_a5_148x210mm"}}},
        // Nothing named: the printer's defaults (q1's media is A4).
        {"no fields", 0, DMPAPER_A3, 0, 0, DMDUP_VERTICAL, "bolla.txt",
         {{"media", "iso_a4_210x297mm"}, {"copies", ""}, {"sides", ""}, {"orientation-requested", ""}}},
        {"title", 0, 0, 0, 0, 0, "b\xE0lla\tr\xC3\xA8port " + std::string(300, 'x'),
         {{"job-name", "b?lla?r\xC3\xA8port " + std::string(255 - 14, 'x')}}},
    };
    for (const Case& c : cases) {
        DEVMODEA dm{};
        dm.dmFields = c.dwFields;
        dm.dmCopies = 5;
        dm.dmOrientation = DMORIENT_LANDSCAPE;
        dm.dmPaperSize = c.nPaper;
        dm.dmPaperWidth = c.nWidth;
        dm.dmPaperLength = c.nLength;
        dm.dmDuplex = c.nDuplex;
        JOBSETTINGS job = Job("q1", dm);
        job.strTitle = c.strTitle;
        const int nJob = SendToQ1(job);
        ASSERT_GT(nJob, 0) << c.name;
        auto attributes = JobAttributes(nJob);
        for (const auto& [name, value] : c.expected) {
            if (value.empty())
                EXPECT_EQ(attributes.count(name), 0u) << c.name << ": " << name << "=" << attributes[name];
            else
                EXPECT_EQ(attributes[name], value) << c.name << ": " << name;
        }
    }
    EXPECT_TRUE(WaitForQueueEmpty("q1"));
}

TEST_F(CupsJobSinkTest, AnUnknownQueueFailsWithCupsText)
{
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(AfxOpenJobSink(Job("nosuchqueue")));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_SYSTEM);
    EXPECT_EQ(LastErrorText(), "The printer \"nosuchqueue\" cannot be used: The printer or class does not exist.");

    // A name CUPS could not have is never sent.
    for (const char* name : {"", "bad name", "q1/instance", "q1?x"}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(AfxOpenJobSink(Job(name))) << name;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME) << name;
    }
    // Queue names are matched in any letter case, and the receipt says the
    // queue's own.
    std::string receipt;
    const int nJob = SendToQ1(Job("Q1"), &receipt);
    EXPECT_EQ(receipt, "request id is q1-" + std::to_string(nJob) + " (1 file(s))");
    EXPECT_TRUE(WaitForQueueEmpty("q1"));
}

// A job started from a window, its printer found and the job made on a
// thread of their own while the window waits: sent and printed as any other,
// and the printer's margins are the same as asked without the wait.
TEST_F(CupsJobSinkTest, AJobStartedWhileAWindowWaitsIsPrinted)
{
    CCupsPrinterStore store;
    const SHEETMARGINS asked = store.Margins("q1", 21000, 29700);
    CountingWait wait;
    const CServerWaitScope scope(wait);
    CCupsPrinterStore waitingStore;
    const SHEETMARGINS waited = waitingStore.Margins("q1", 21000, 29700);
    EXPECT_EQ(std::tie(waited.left, waited.top, waited.right, waited.bottom),
              std::tie(asked.left, asked.top, asked.right, asked.bottom));
    EXPECT_GT(asked.left + asked.top + asked.right + asked.bottom, 0);

    std::string receipt;
    const int nJob = SendToQ1(Job("q1"), &receipt);
    ASSERT_GT(nJob, 0);
    EXPECT_EQ(receipt, "request id is q1-" + std::to_string(nJob) + " (1 file(s))");
    EXPECT_GE(wait.nTurns, 2);
    EXPECT_TRUE(wait.bOnWaitingThread);
    ASSERT_TRUE(WaitForQueueEmpty("q1"));
    EXPECT_EQ(JobAttributes(nJob)["job-state"], "completed");

    // A queue the server does not have: CUPS's word, as without the wait.
    EXPECT_FALSE(AfxOpenJobSink(Job("nosuchqueue")));
    EXPECT_EQ(LastErrorText(), "The printer \"nosuchqueue\" cannot be used: The printer or class does not exist.");
}

// The window gives up before the server has answered: the job the server
// makes after that is cancelled by the start left to end on its own, and
// nothing prints.
TEST_F(CupsJobSinkTest, AJobMadeAfterTheWindowGaveUpIsCancelled)
{
    const int nBefore = LastJob("q1");
    {
        CountingWait wait(1);
        const CServerWaitScope scope(wait);
        EXPECT_FALSE(AfxOpenJobSink(Job("q1")));
        EXPECT_EQ(LastErrorText(), "The print job to \"q1\" was abandoned.");
    }
    int nJob = 0;
    for (int i = 0; i < 100 && (nJob = LastJob("q1")) <= nBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GT(nJob, nBefore);
    int nState = 0;
    for (int i = 0; i < 100 && (nState = JobState("q1", nJob)) != IPP_JSTATE_CANCELED; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(nState, IPP_JSTATE_CANCELED);
    EXPECT_EQ(LastJob("q1"), nJob);
}

// Abort, or the end of the sink before Finish, whether or not part of the
// document has gone: the job is cancelled and nothing is printed.
TEST_F(CupsJobSinkTest, AnAbandonedJobIsCancelled)
{
    const std::string pdf = OnePagePdf("Lumo");
    for (const bool bAbort : {true, false}) {
        for (const size_t nSent : {size_t{0}, pdf.size() / 2}) {
            const int nBefore = LastJob("q1");
            auto sink = AfxOpenJobSink(Job("q1"));
            ASSERT_TRUE(sink) << LastErrorText();
            ASSERT_TRUE(sink->Write(pdf.data(), nSent));
            const int nJob = LastJob("q1");
            ASSERT_GT(nJob, nBefore);
            if (bAbort) {
                sink->Abort();
                EXPECT_FALSE(sink->Write(pdf.data(), 1));
                EXPECT_FALSE(sink->Finish());
                EXPECT_EQ(sink->Receipt(), "");
            }
            sink.reset();
            EXPECT_EQ(JobAttributes(nJob)["job-state"], "canceled") << bAbort << " " << nSent;
        }
    }
}

// The server stops while the document is on its way: the job is not reported
// as sent, the message has CUPS's text after the printer's name, and the
// queue prints nothing. The suite's server is shared by every test, so this
// one stops a second server of its own.
TEST_F(CupsJobSinkTest, AServerThatStopsMidJobFailsTheJob)
{
    CSecondServer server;
    ASSERT_EQ(server.Start().nStatus, 0) << server.Start().strOutput;
    const ScopedCupsServer scoped(server.Socket());

    // More than CUPS buffers, so that part of the document has reached the
    // server before it stops.
    std::string pdf = OnePagePdf("Lumo");
    const size_t header = pdf.find('\n') + 1;
    for (int i = 0; i < 4096; ++i)
        pdf.insert(header, "% a comment line to make the document long enough\n");
    const size_t half = pdf.size() / 2;

    auto sink = AfxOpenJobSink(Job("q1"));
    ASSERT_TRUE(sink) << LastErrorText();
    ASSERT_TRUE(sink->Write(pdf.data(), half)) << LastErrorText();
    server.Stop();

    SetLastError(ERROR_SUCCESS);
    const bool bSent = sink->Write(pdf.data() + half, pdf.size() - half) && sink->Finish();
    EXPECT_FALSE(bSent);
    EXPECT_EQ(GetLastError(), ERROR_PRINT_SYSTEM);
    const std::string prefix = "The job could not be sent to the printer \"q1\": ";
    const std::string text = LastErrorText();
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_GT(text.size(), prefix.size()) << "no text from CUPS";
    EXPECT_EQ(sink->Receipt(), "");
    EXPECT_FALSE(sink->Finish());
    EXPECT_EQ(LastErrorText(), text);
    sink.reset();
    EXPECT_FALSE(std::filesystem::exists(server.Path("q1.prn")));

    // With the server gone, a new job fails at once.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(AfxOpenJobSink(Job("q1")));
    EXPECT_EQ(LastErrorText().rfind("The printer \"q1\" cannot be used: ", 0), 0u) << LastErrorText();
}

} // namespace
