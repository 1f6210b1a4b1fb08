// Where the bytes of a printer job go: a PDF file beside the text (written
// to a temporary file, renamed when the job ends) or a job on a CUPS queue.
// A sink that is destroyed before Finish abandons its job: no file is left
// and the CUPS job is cancelled.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "../system/DevMode.h"
#include "../system/Types.h"

class CJobSink {
public:
    virtual ~CJobSink() = default;

    // Writes bytes of the document. FALSE, with the last error set to the
    // system's or the print server's own text, when they could not be written.
    virtual BOOL Write(const void* pData, size_t nBytes) = 0;
    // The document is complete: the file takes its name, the CUPS document
    // is closed and the job queued. FALSE, with the last error, when that fails.
    virtual BOOL Finish() = 0;
    // Abandons the job: nothing is left behind, a CUPS job is cancelled.
    virtual void Abort() = 0;
    // What a user is told once the job is done, as lp says it: the request
    // id of a queued job ("request id is q1-42 (1 file(s))"), the place of a
    // PDF file ("Lumo PDF: /srv/rep/bolla.txt.pdf (2 pages)"); empty for a
    // job not done, and where nothing is to be told.
    virtual std::string Receipt() const { return {}; }
    // How many times the document is to be written into the job: 1 where the
    // copies are the printer's to make, more where what is written is all
    // the printer gets (a print server's filter makes the copies itself).
    virtual int DocumentCopies() const { return 1; }
    // Page nPage (from 1) of the document is written.
    virtual void PageWritten(int /*nPage*/) {}
};

struct JOBSETTINGS {
    std::string strPrinter;  // "Lumo PDF" or a CUPS queue
    std::string strTitle;    // the document title
    std::string strOutput;   // for "Lumo PDF": the PDF file to write
    DEVMODEA dm{};           // copies, orientation, paper, sides as the job asks
};

// Opens the sink for a job; null, with the last error set, when the job
// cannot be started (a folder that cannot be written, a server that refuses).
std::unique_ptr<CJobSink> AfxOpenJobSink(const JOBSETTINGS& job);
