/*
 * Picks a job's sink by printer name; for the PDF printer, a current filter job takes precedence
 * over writing a file.
 */
#include "JobSink.h"

#include "CupsJobSink.h"
#include "FileJobSink.h"
#include "FilterJobSink.h"
#include "FilterMode.h"
#include "PrinterNames.h"

std::unique_ptr<CJobSink> AfxOpenJobSink(const JOBSETTINGS& job)
{
    if (AfxIsPdfPrinter(job.strPrinter)) {
        if (const FILTERJOB* pFilter = AfxGetFilterJob())
            return AfxOpenFilterJobSink(*pFilter, job);
        return AfxOpenFileJobSink(job);
    }
    return AfxOpenCupsJobSink(job);
}
