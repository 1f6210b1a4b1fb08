// Print jobs through a printer device context reach the real spooler with the
// job's copies and orientation, as the print loop runs them.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "CupsServerTest.h"
#include "ViewSupport.h"
#include "platform/drawing/CDC.h"
#include "platform/framework/CPrintInfo.h"
#include "platform/spool/Printers.h"

namespace {

using PrinterJobCupsTest = CupsServerTest;

// One integer attribute of a job as the spooler holds it.
int JobAttribute(int nJob, const char* pszName)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/q1");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nJob);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ipp_attribute_t* attr = response ? ippFindAttribute(response, pszName, IPP_TAG_ZERO) : nullptr;
    const int value = attr ? ippGetInteger(attr, 0) : -1;
    ippDelete(response);
    return value;
}

TEST_F(PrinterJobCupsTest, CopiesAndLandscapeReachTheQueue)
{
    const int nBefore = LastJob("q1");
    const std::string path = dir.Write("report.txt", "P1\r\n\fP2\r\n");
    CCartaView view;
    view.m_nPitch = 10;
    view.m_nCopies = 2;
    view.m_nOrientation = 2;
    ASSERT_TRUE(OpenText(view, path));

    // The print dialog record for q1, with the job's settings in its device mode.
    CPrintInfo info;
    PRINTDLG& pd = info.m_pPD->m_pd;
    pd.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODEA));
    pd.hDevNames = AfxCreateDevNames("", "q1", "");
    view.ApplyJobToDevMode(pd);
    ASSERT_NE(info.m_pPD->CreatePrinterDC(), nullptr);
    CDC dc;
    dc.Attach(pd.hDC);
    pd.hDC = nullptr; // the CDC owns it now
    EXPECT_GT(dc.GetDeviceCaps(HORZSIZE), dc.GetDeviceCaps(VERTSIZE)); // landscape

    DOCINFOA di{sizeof(DOCINFOA), "report.txt", nullptr, nullptr, 0};
    ASSERT_GT(dc.StartDoc(&di), 0);
    PrintPages(view, dc, info);
    ASSERT_GT(dc.EndDoc(), 0);

    const int nJob = LastJob("q1");
    ASSERT_GT(nJob, nBefore) << "no job reached q1";
    ASSERT_TRUE(WaitForQueueEmpty("q1"));
    EXPECT_EQ(JobAttribute(nJob, "copies"), 2);
    EXPECT_EQ(JobAttribute(nJob, "job-state"), IPP_JSTATE_COMPLETED);

    // Qt turns the pages itself: the document the spooler kept has two
    // landscape A4 pages.
    char spool[32];
    std::snprintf(spool, sizeof spool, "/spool/d%05d-001", nJob);
    const std::string document = std::string(LUMO_CUPSD_DIR) + spool;
    ASSERT_TRUE(std::filesystem::exists(document));
    const ToolResult pdf = RunTool({"pdfinfo", document});
    EXPECT_NE(pdf.strOutput.find("Pages:           2"), std::string::npos) << pdf.strOutput;
    EXPECT_NE(pdf.strOutput.find("841.89 x 595.276 pts (A4)"), std::string::npos) << pdf.strOutput;
}

TEST_F(PrinterJobCupsTest, UnknownPrinterGetsNoContext)
{
    CDC dc;
    EXPECT_FALSE(dc.CreateDC(nullptr, "nosuchqueue", nullptr, nullptr));
    EXPECT_FALSE(dc.CreateDC(nullptr, "bad name", nullptr, nullptr));
    // CUPS matches queue names in any letter case, and so does the context.
    CDC other;
    EXPECT_TRUE(other.CreateDC(nullptr, "Q1", nullptr, nullptr));
}

} // namespace
