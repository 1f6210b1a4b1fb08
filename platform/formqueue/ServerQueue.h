// A queue as the CUPS server holds it: whether it exists, the description
// the server makes for a driverless printer, its PPD.
#pragma once

#include <functional>
#include <optional>
#include <string>

enum class QueueLookup { Absent, Exists, ServerError };

struct QueueState {
    QueueLookup lookup = QueueLookup::ServerError;
    std::string strError; // the server's reason, for ServerError
};

// Whether the server (CUPS_SERVER, else the system's) has a printer or a
// class named strQueue.
QueueState LookUpQueue(const std::string& strQueue);

// Waits up to nSeconds for the server to have made the queue's description
// from the printer (it does so in the background after lpadmin -m everywhere),
// giving up early when bStop says so.
bool WaitForDescription(const std::string& strQueue, int nSeconds, const std::function<bool()>& bStop);

// The queue's PPD as the server serves it, or nothing with the reason in strError.
std::optional<std::string> FetchPpd(const std::string& strQueue, std::string& strError);

// Why the server cannot run the queue's filters (its state message, when
// its state says a filter is missing); empty when it can.
std::string MissingFilter(const std::string& strQueue);

// The type of Lumo's PDF (lumo.types); a queue the server can print it on
// lists it among its document formats.
inline constexpr const char* LUMO_OUTPUT_TYPE = "application/vnd.lumo-pdf";

// Whether the server can print Lumo's output on the queue: it has read
// Lumo's MIME types and conversions (it reads them when it starts or
// reloads) and the queue's PPD sends them on to the printer.
bool KnowsLumoOutput(const std::string& strQueue);
