/*
 * Streams a print job's PDF to a descriptor that the filter job supplies. The opener checks the
 * descriptor and settles the copy count, then the sink passes bytes straight through until Finish
 * or Abort sets the ended flag, after which Write and Finish fail.
 */
#include "FilterJobSink.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "../system/FileDescriptor.h"
#include "FilterMode.h"
#include "../system/SystemError.h"

namespace {

class CFilterJobSink final : public CJobSink {
public:
    // nCopies: the job's copies; bMadeAfter: made after the filter, not in
    // its PDF; bCountPages: the filter counts the sheets for the server.
    CFilterJobSink(int fd, int nCopies, bool bMadeAfter, bool bCountPages)
        : m_fd(fd), m_nCopies(nCopies), m_bMadeAfter(bMadeAfter), m_bCountPages(bCountPages)
    {
    }

    BOOL Write(const void* pData, size_t nBytes) override
    {
        if (m_bEnded)
            return Fail("The PDF has already ended.");
        // AfxWriteAll returns zero on success, else an error number that strerror turns into text.
        if (const int nError = AfxWriteAll(m_fd, pData, nBytes))
            return Fail(std::string("The PDF could not be written to standard output: ") + std::strerror(nError));
        return TRUE;
    }

    BOOL Finish() override
    {
        if (m_bEnded)
            return Fail("The PDF has already ended.");
        // Only the flag changes: the sink never closes the descriptor.
        m_bEnded = TRUE;
        return TRUE;
    }

    void Abort() override { m_bEnded = TRUE; }

    // With three copies this gives 1 when they are made later and 3 when the filter writes them;
    // PageWritten, if counting is on, reports 3 either way.
    int DocumentCopies() const override { return m_bMadeAfter ? 1 : m_nCopies; }

    // The pages of the first copy: each stands for as many sheets as copies.
    void PageWritten(int nPage) override
    {
        if (!m_bCountPages)
            return;
        std::fprintf(stderr, "PAGE: %d %d\n", nPage, m_nCopies);
        std::fflush(stderr);
    }

private:
    BOOL Fail(const std::string& strWhy)
    {
        AfxSetLastError(ERROR_PRINT_SYSTEM, strWhy);
        return FALSE;
    }

    int m_fd;
    int m_nCopies;
    bool m_bMadeAfter;
    bool m_bCountPages;
    BOOL m_bEnded = FALSE;
};

} // namespace

std::unique_ptr<CJobSink> AfxOpenFilterJobSink(const FILTERJOB& filter, const JOBSETTINGS& job)
{
    if (filter.fdOutput < 0) {
        AfxSetLastError(ERROR_INVALID_PARAMETER, "The filter has no output.");
        return nullptr;
    }
    // A count below 1, or one whose DM_COPIES bit is unset, becomes 1.
    const int nCopies = (job.dm.dmFields & DM_COPIES) && job.dm.dmCopies >= 1 ? job.dm.dmCopies : 1;
    return std::make_unique<CFilterJobSink>(filter.fdOutput, nCopies, filter.bCopiesAfter, filter.bCountPages);
}
