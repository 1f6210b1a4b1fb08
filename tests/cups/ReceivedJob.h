// What the printer received: the private server's printer is CUPS's IPP
// Everywhere simulator, which keeps every job it prints in
// LUMO_CUPSD_DIR/ipp/jobs/N/ (the document, and the job's attributes as the
// IPP_* variables of its print command). Tests read the paper, tray and other
// attributes the printer was asked for, and the PDF it was sent.
#pragma once

#include <map>
#include <optional>
#include <string>

struct ReceivedJob {
    int nJob = 0; // the printer's own job number
    std::string strDocument; // the PDF the printer received
    // The job's attributes by IPP name ("media-col", "copies", ...), as text.
    std::map<std::string, std::string> attributes;

    // An attribute, or a member of media-col ("media-source", "x-dimension");
    // empty when the job has none.
    std::string Attribute(const std::string& strName) const;
    // The paper: the media keyword's size, else media-col's, in hundredths of
    // a millimetre as "21000x29700"; empty when none was sent.
    std::string MediaSize() const;
    // The tray asked for (media-col's media-source, else media-source).
    std::string MediaSource() const;
    int Copies() const; // 1 when the job does not say
    std::string Sides() const; // "one-sided" when the job does not say
    std::string Orientation() const; // orientation-requested; empty when not sent
};

// The simulator's address (ipp://localhost:PORT/ipp/print); empty when it is not running.
std::string PrinterUri();

// The number of the newest job the printer has received, 0 for none.
int LastReceivedJobNumber();

// Waits (up to nSeconds) for a job newer than nAfter to be received whole.
std::optional<ReceivedJob> WaitForReceivedJob(int nAfter, int nSeconds = 60);
