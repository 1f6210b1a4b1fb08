#include "CupsJobSink.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <cstring>
#include <string>
#include <utility>

#include "CupsPrinterStore.h"
#include "PaperSizes.h"
#include "CupsHandles.h"
#include "ServerWait.h"
#include "../system/SystemError.h"

namespace {

// How long a connection to the server may take to open.
constexpr int CONNECT_MSEC = 30000;
// IPP's longest name, in bytes.
constexpr size_t MAX_IPP_NAME = 255;

class COptionList {
public:
    COptionList() = default;
    ~COptionList() { cupsFreeOptions(m_nOptions, m_pOptions); }
    COptionList(const COptionList&) = delete;
    COptionList& operator=(const COptionList&) = delete;

    void Add(const char* pszName, const std::string& strValue)
    {
        m_nOptions = cupsAddOption(pszName, strValue.c_str(), m_nOptions, &m_pOptions);
    }
    int Count() const { return m_nOptions; }
    cups_option_t* Options() const { return m_pOptions; }

private:
    int m_nOptions = 0;
    cups_option_t* m_pOptions = nullptr;
};

// A connection of the job's own to the server this process prints to (the
// one CUPS_SERVER or client.conf names): the document streamed over it never
// meets another call's request on CUPS's shared connection.
HttpPtr Connect()
{
    return HttpPtr(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, CONNECT_MSEC,
                                nullptr));
}

// What CUPS said about the call that failed last on this thread.
std::string CupsText()
{
    const char* text = cupsLastErrorString();
    return text && *text ? text : ippErrorString(cupsLastError());
}

// The paper as a media name: the table's PWG name, or for a user size the
// name CUPS gives that size (a standard one when the size is one, else the
// self-describing "custom_123.4x234.5mm_123.4x234.5mm"). Empty for a paper
// that has no size here, which leaves the printer's default.
std::string MediaOf(const DEVMODEA& dm)
{
    if (const PAPERSIZE* pPaper = AfxPaperFromNumber(dm.dmPaperSize))
        return pPaper->pszPwg;
    if (dm.dmPaperSize == DMPAPER_USER && dm.dmPaperWidth > 0 && dm.dmPaperLength > 0)
        if (const pwg_media_t* pMedia = pwgMediaForSize(dm.dmPaperWidth * 10, dm.dmPaperLength * 10))
            return pMedia->pwg;
    return {};
}

// The job attributes the device mode asks for: only those its dmFields names.
void AddSettings(COptionList& options, const DEVMODEA& dm)
{
    if ((dm.dmFields & DM_COPIES) && dm.dmCopies >= 1)
        options.Add("copies", std::to_string(dm.dmCopies));
    if ((dm.dmFields & DM_ORIENTATION) &&
        (dm.dmOrientation == DMORIENT_PORTRAIT || dm.dmOrientation == DMORIENT_LANDSCAPE))
        options.Add("orientation-requested", dm.dmOrientation == DMORIENT_LANDSCAPE ? "4" : "3");
    if (dm.dmFields & DM_PAPERSIZE)
        if (const std::string strMedia = MediaOf(dm); !strMedia.empty())
            options.Add("media", strMedia);
    if ((dm.dmFields & DM_DUPLEX) && dm.dmDuplex >= DMDUP_SIMPLEX && dm.dmDuplex <= DMDUP_HORIZONTAL) {
        static const char* const sides[] = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};
        options.Add("sides", sides[dm.dmDuplex - DMDUP_SIMPLEX]);
    }
    if ((dm.dmFields & DM_COLOR) && (dm.dmColor == DMCOLOR_MONOCHROME || dm.dmColor == DMCOLOR_COLOR))
        options.Add("print-color-mode", dm.dmColor == DMCOLOR_COLOR ? "color" : "monochrome");
}

// The title as an IPP name: UTF-8 without control characters, at most 255
// bytes. CUPS does not refuse other bytes, but they do not come back as they
// went (a queued job with such a name reads "Untitled") and other IPP
// software need not take them: a title from a file name in another encoding
// keeps what it can, with "?" for each byte that is not UTF-8 or is a
// control character.
std::string IppName(const std::string& strText)
{
    std::string name;
    for (size_t i = 0; i < strText.size();) {
        const auto c = static_cast<unsigned char>(strText[i]);
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool bValid = n > 0 && i + n <= strText.size() && c >= 0x20 && c != 0x7F;
        for (size_t k = 1; bValid && k < n; ++k)
            bValid = (static_cast<unsigned char>(strText[i + k]) & 0xC0) == 0x80;
        if (!bValid)
            n = 1;
        if (name.size() + (bValid ? n : 1) > MAX_IPP_NAME)
            break;
        name += bValid ? strText.substr(i, n) : "?";
        i += n;
    }
    return name;
}

class CCupsJobSink final : public CJobSink {
public:
    explicit CCupsJobSink(std::string strPrinter) : m_strPrinter(std::move(strPrinter)) {}
    ~CCupsJobSink() override { Abort(); }
    CCupsJobSink(const CCupsJobSink&) = delete;
    CCupsJobSink& operator=(const CCupsJobSink&) = delete;

    BOOL Open(const JOBSETTINGS& job);
    BOOL Write(const void* pData, size_t nBytes) override;
    BOOL Finish() override;
    void Abort() override;
    std::string Receipt() const override;

private:
    enum class State { Opening, Sending, Queued, Failed, Abandoned };

    BOOL Fail(const std::string& strWhat);
    BOOL Fail(const std::string& strWhat, const std::string& strWhy);
    BOOL Closed() const;
    void Cancel();
    std::string SendFailure() const { return "The job could not be sent to the printer \"" + m_strPrinter + "\": "; }
    // The server went away while the job was being sent.
    BOOL ConnectionLost();

    std::string m_strPrinter; // as the job names it, for messages
    HttpPtr m_http;
    DestPtr m_dest;
    DestInfoPtr m_info;
    int m_nJob = 0;
    State m_state = State::Opening;
    std::string m_strFailure;
};

BOOL CCupsJobSink::Open(const JOBSETTINGS& job)
{
    const std::string strCannotUse = "The printer \"" + m_strPrinter + "\" cannot be used: ";
    // Connecting first: a server that is not there is told as such, not as
    // a printer that does not exist.
    m_http = Connect();
    if (!m_http)
        return Fail(strCannotUse);
    // The printer is looked up as lp looks it up, on CUPS's shared
    // connection, which takes the printer's address as the server gives it.
    m_dest.reset(cupsGetNamedDest(CUPS_HTTP_DEFAULT, m_strPrinter.c_str(), nullptr));
    if (!m_dest)
        return Fail(strCannotUse);
    m_info.reset(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, m_dest.get()));
    if (!m_info)
        return Fail(strCannotUse);

    COptionList options;
    AddSettings(options, job.dm);
    const std::string strTitle = IppName(job.strTitle);
    const char* pszTitle = strTitle.empty() ? nullptr : strTitle.c_str();
    const ipp_status_t status = cupsCreateDestJob(m_http.get(), m_dest.get(), m_info.get(), &m_nJob, pszTitle,
                                                  options.Count(), options.Options());
    if (status > IPP_STATUS_OK_CONFLICTING || m_nJob <= 0)
        return Fail("The printer \"" + m_strPrinter + "\" did not accept the job: ");

    // The job's one document; the server holds the job until it has come whole.
    if (cupsStartDestDocument(m_http.get(), m_dest.get(), m_info.get(), m_nJob, pszTitle, CUPS_FORMAT_PDF, 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE)
        return Fail(SendFailure());
    m_state = State::Sending;
    return TRUE;
}

BOOL CCupsJobSink::Write(const void* pData, size_t nBytes)
{
    if (m_state != State::Sending)
        return Closed();
    if (nBytes == 0)
        return TRUE;
    const http_status_t status = cupsWriteRequestData(m_http.get(), static_cast<const char*>(pData), nBytes);
    if (status == HTTP_STATUS_ERROR)
        return ConnectionLost();
    if (status != HTTP_STATUS_CONTINUE) {
        // The server answered before the document ended: its answer says why.
        if (status < HTTP_STATUS_BAD_REQUEST)
            cupsFinishDestDocument(m_http.get(), m_dest.get(), m_info.get());
        return Fail(SendFailure());
    }
    return TRUE;
}

BOOL CCupsJobSink::Finish()
{
    if (m_state != State::Sending)
        return Closed();
    if (cupsFinishDestDocument(m_http.get(), m_dest.get(), m_info.get()) > IPP_STATUS_OK_CONFLICTING) {
        // The whole document may have gone before the server went away: the
        // answer it never gave is the same lost connection.
        if (httpError(m_http.get()) != 0 || cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            return ConnectionLost();
        return Fail(SendFailure());
    }
    m_state = State::Queued;
    m_http.reset();
    return TRUE;
}

BOOL CCupsJobSink::ConnectionLost()
{
    // CUPS keeps no word for a connection that failed: its error says it.
    const int nError = httpError(m_http.get());
    return Fail(SendFailure(), "the connection to the print server was lost" +
                                   (nError != 0 ? " (" + std::string(std::strerror(nError)) + ")." : "."));
}

void CCupsJobSink::Abort()
{
    if (m_state != State::Sending && m_state != State::Opening)
        return;
    Cancel();
    m_state = State::Abandoned;
    m_strFailure = "The print job to \"" + m_strPrinter + "\" was abandoned.";
}

std::string CCupsJobSink::Receipt() const
{
    if (m_state != State::Queued)
        return {};
    // As lp says it.
    return "request id is " + std::string(m_dest->name) + "-" + std::to_string(m_nJob) + " (1 file(s))";
}

// Keeps CUPS's text of the call that failed, then drops the job: whatever
// part of the document reached the server is never printed.
BOOL CCupsJobSink::Fail(const std::string& strWhat)
{
    return Fail(strWhat, CupsText());
}

BOOL CCupsJobSink::Fail(const std::string& strWhat, const std::string& strWhy)
{
    m_strFailure = strWhat + strWhy;
    Cancel();
    m_state = State::Failed;
    AfxSetLastError(ERROR_PRINT_SYSTEM, m_strFailure);
    return FALSE;
}

BOOL CCupsJobSink::Closed() const
{
    AfxSetLastError(ERROR_PRINT_SYSTEM, m_state == State::Queued
                                            ? "The print job to \"" + m_strPrinter + "\" has already been sent."
                                            : m_strFailure);
    return FALSE;
}

// Cancels the job on CUPS's shared connection while the document's request
// may still be open on the job's own, which is closed afterwards. A server
// that has gone away cannot be told: it drops the unfinished document and,
// once back, keeps the job held without one until someone cancels it.
void CCupsJobSink::Cancel()
{
    if (m_nJob > 0 && m_dest)
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, m_dest.get(), m_nJob);
    m_http.reset();
}

} // namespace

std::unique_ptr<CJobSink> AfxOpenCupsJobSink(const JOBSETTINGS& job)
{
    // Other names are never sent to the server.
    if (!CCupsPrinterStore::IsQueueName(job.strPrinter)) {
        AfxSetLastError(ERROR_INVALID_PRINTER_NAME,
                        "The printer or class does not exist: a CUPS printer name has 1 to 127 bytes and no "
                        "spaces, control characters, /, \\, ?, ', \" or #.");
        return nullptr;
    }
    // Finding the printer, creating the job and opening its document wait
    // for the server. Where the job is left to end on its own, the sink goes
    // with it and cancels the job it made.
    struct OPENING {
        std::unique_ptr<CCupsJobSink> sink;
        DWORD dwError = ERROR_SUCCESS;
        std::string strError;
    };
    auto opening = std::make_shared<OPENING>();
    const SERVERCALL answer = AfxCallServer(job.strPrinter, [opening, job] {
        opening->sink = std::make_unique<CCupsJobSink>(job.strPrinter);
        if (opening->sink->Open(job))
            return;
        opening->sink.reset();
        char szText[4096] = "";
        opening->dwError = GetLastError();
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, opening->dwError, LANG_USER_DEFAULT, szText, sizeof szText,
                       nullptr);
        opening->strError = szText;
    });
    if (answer != SERVERCALL::Answered)
        return nullptr;
    if (!opening->sink)
        AfxSetLastError(opening->dwError, opening->strError);
    return std::move(opening->sink);
}
