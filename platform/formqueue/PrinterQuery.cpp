/*
 * Connects straight to the printer's address, without the CUPS server, and asks which formats it
 * takes and what model it is. SplitUri supplies the scheme, host, port and resource, both for the
 * check in IsIppUri and for the connection in AskPrinter. Each failure returns an answer with
 * bAnswered still false and a reason in strError. TakesLumoFormat then judges the formats that
 * were collected.
 */
#include "PrinterQuery.h"

#include <chrono>

#include "CupsObjects.h"

namespace {

struct UriParts {
    std::string strScheme, strHost, strResource;
    int nPort = 0;
};

bool SplitUri(const std::string& strUri, UriParts& parts)
{
    char scheme[32], userpass[256], host[256], resource[1024];
    int port = 0;
    // Values below HTTP_URI_STATUS_OK are errors; those above it are warnings and are accepted.
    // User name and password are split off but not kept, and parts is written only on success.
    if (httpSeparateURI(HTTP_URI_CODING_ALL, strUri.c_str(), scheme, sizeof scheme, userpass, sizeof userpass, host,
                        sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
        return false;
    parts = {scheme, host, resource, port};
    return true;
}

std::string Silent(int nSeconds)
{
    return "nessuna risposta in " + std::to_string(nSeconds) + " secondi";
}

} // namespace

bool PrinterAnswer::TakesLumoFormat() const
{
    // These are the formats AddLumoFilter has filter lines for, so the two lists must change
    // together. An empty list gives false.
    for (const std::string& format : formats)
        if (format == "application/pdf" || format == "image/pwg-raster" || format == "image/urf")
            return true;
    return false;
}

bool IsIppUri(const std::string& strUri)
{
    UriParts parts;
    return SplitUri(strUri, parts) && (parts.strScheme == "ipp" || parts.strScheme == "ipps") &&
           !parts.strHost.empty();
}

PrinterAnswer AskPrinter(const std::string& strUri, int nSeconds)
{
    PrinterAnswer answer;
    UriParts parts;
    if (!SplitUri(strUri, parts)) {
        answer.strError = "indirizzo non valido";
        return answer;
    }
    // An ipps address is encrypted from the start of the connection; an ipp one begins in plain
    // text and is encrypted only if that is requested.
    const http_encryption_t encryption =
        parts.strScheme == "ipps" ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED;
    const auto started = std::chrono::steady_clock::now();
    // The clock starts before the connection is made, so a later check counts connecting and
    // asking together.
    const auto timedOut = [&] { return std::chrono::steady_clock::now() - started >= std::chrono::seconds(nSeconds); };
    // The connection limit is in milliseconds, so 30 seconds become 30000, while httpSetTimeout
    // below takes seconds.
    HttpPtr http(httpConnect2(parts.strHost.c_str(), parts.nPort, nullptr, AF_UNSPEC, encryption, 1,
                              nSeconds * 1000, nullptr));
    if (!http) {
        // A failure before the limit keeps libcups's reason; one at or after it is told as
        // silence.
        answer.strError = timedOut() ? Silent(nSeconds) : cupsLastErrorString();
        return answer;
    }
    // A printer that takes the connection but never answers must not hang the command.
    httpSetTimeout(http.get(), nSeconds, nullptr, nullptr);

    // A plain pointer, because cupsDoRequest frees the request; an IppPtr here would free it a
    // second time.
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, strUri.c_str());
    static const char* const wanted[] = {"document-format-supported", "printer-make-and-model"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    IppPtr response(cupsDoRequest(http.get(), request, parts.strResource.c_str()));
    // Statuses up to IPP_STATUS_OK_CONFLICTING are successes. A printer that replies with an error
    // status therefore counts as not having answered, although a response exists.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        // A connection still being made when the time ran out fails with a stale reason.
        answer.strError = !response && timedOut() ? Silent(nSeconds) : cupsLastErrorString();
        return answer;
    }
    answer.bAnswered = true;
    // A reply without this attribute still counts as answered, with formats left empty, so the
    // caller reports an unsuitable printer and not an unreachable one.
    if (ipp_attribute_t* formats = ippFindAttribute(response.get(), "document-format-supported", IPP_TAG_MIMETYPE))
        for (int i = 0; i < ippGetCount(formats); ++i)
            answer.formats.emplace_back(ippGetString(formats, i, nullptr));
    if (ipp_attribute_t* model = ippFindAttribute(response.get(), "printer-make-and-model", IPP_TAG_TEXT))
        answer.strMakeAndModel = ippGetString(model, 0, nullptr);
    return answer;
}
