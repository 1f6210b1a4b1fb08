// What a printer received: the private server's printers are CUPS's IPP
// Everywhere simulator, four of them (PDF, PWG raster only, Apple raster
// only, PostScript only), each keeping every job it prints in
// LUMO_CUPSD_DIR/ipp/NAME/jobs/N/ (the document, named after its format, and
// the job's attributes as the IPP_* variables of its print command). Tests
// read the paper, tray and other attributes the printer was asked for, and
// the document it was sent. Without a printer named, the PDF printer.
#pragma once

#include <map>
#include <optional>
#include <string>

enum class SIMULATOR { Pdf, PwgRaster, AppleRaster, PostScript };

// The printer's folder under LUMO_CUPSD_DIR/ipp: "pdf", "pwg", "urf", "ps".
std::string SimulatorName(SIMULATOR printer);

struct ReceivedJob {
    int nJob = 0; // the printer's own job number
    SIMULATOR printer = SIMULATOR::Pdf;
    std::string strDocument; // the document the printer received
    std::string strFormat; // its format: "application/pdf", "image/pwg-raster", "image/urf", "application/postscript"
    // The job's attributes by IPP name ("media-col", "copies", ...), as text,
    // and the printer's defaults ("media-default", ...).
    std::map<std::string, std::string> attributes;

    // An attribute, or a member of media-col ("media-source", "x-dimension");
    // empty when the job has none.
    std::string Attribute(const std::string& strName) const;
    // The paper: the media keyword's size, else media-col's, in hundredths of
    // a millimetre as "21000x29700"; empty when none was sent.
    std::string MediaSize() const;
    // The paper the job is printed on: the one asked for, else the printer's
    // default; as MediaSize.
    std::string PaperSize() const;
    // The tray asked for (media-col's media-source, else media-source).
    std::string MediaSource() const;
    int Copies() const; // 1 when the job does not say
    std::string Sides() const; // "one-sided" when the job does not say
    std::string Orientation() const; // orientation-requested; empty when not sent
};

// The simulator's address (ipp://localhost:PORT/ipp/print); empty when it is not running.
std::string PrinterUri(SIMULATOR printer = SIMULATOR::Pdf);

// The number of the newest job the printer has received, 0 for none.
int LastReceivedJobNumber(SIMULATOR printer = SIMULATOR::Pdf);

// Waits (up to nSeconds) for a job newer than nAfter to be received whole.
std::optional<ReceivedJob> WaitForReceivedJob(int nAfter, int nSeconds = 60, SIMULATOR printer = SIMULATOR::Pdf);
