/*
 * Chooses where a job goes: a file for the PDF printer, otherwise CUPS.
 */
#include "JobSink.h"

#include "CupsJobSink.h"
#include "FileJobSink.h"
#include "PrinterNames.h"

std::unique_ptr<CJobSink> AfxOpenJobSink(const JOBSETTINGS& job)
{
    if (AfxIsPdfPrinter(job.strPrinter))
        return AfxOpenFileJobSink(job.strOutput);
    return AfxOpenCupsJobSink(job);
}
