// The print server's own limits on a job, as its configuration sets them,
// for a filter to hold the job's words to.
#pragma once

// What CUPS takes when its configuration sets no MaxCopies.
constexpr long DEFAULT_MAX_COPIES = 9999;

// The server's MaxCopies, from cupsd.conf in the server's folder
// (CUPS_SERVERROOT, as the server sets it for its filters; /etc/cups
// without it); DEFAULT_MAX_COPIES when the file cannot be read or sets no
// positive whole number.
long AfxServerMaxCopies();
