/*
 * Asks the CUPS server about a queue while it is being made: whether it exists, whether its
 * description has arrived, what its PPD says and whether its filters are there. The attribute
 * questions share QueueAttributes, which sends one request over the default connection and leaves
 * the status in libcups's last error. The PPD is fetched over a separate HTTP connection into a
 * temporary file and read back from there. WaitForDescription has to succeed before FetchPpd is of
 * use, since until then the queue has only the raw model.
 */
#include "ServerQueue.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "CupsObjects.h"
#include "TempFile.h"

namespace {

// The make and model of a queue the server has not yet given a description.
constexpr const char* RAW_MODEL = "Local Raw Printer";

IppPtr QueueAttributes(const std::string& strQueue, const std::vector<const char*>& wanted)
{
    char uri[HTTP_MAX_URI];
    // The address only names the queue; the request travels over CUPS_HTTP_DEFAULT, so localhost
    // here does not choose the server.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     strQueue.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(wanted.size()),
                  nullptr, wanted.data());
    // The request is freed by cupsDoRequest, while the response belongs to the returned pointer,
    // which is null when none came.
    return IppPtr(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
}

} // namespace

QueueState LookUpQueue(const std::string& strQueue)
{
    const IppPtr response = QueueAttributes(strQueue, {"printer-name"});
    // Read straight after the request, as the next libcups call may replace it.
    const ipp_status_t status = cupsLastError();
    if (status <= IPP_STATUS_OK_CONFLICTING && response)
        return {QueueLookup::Exists, {}};
    // Only this status proves that the queue is absent. Other failures become ServerError, so
    // MakeFormQueue stops before running lpadmin on a name it could not check.
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
        return {QueueLookup::Absent, {}};
    // Without a server libcups's reason is the last system error's, not the connection's.
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        return {QueueLookup::ServerError, "non risponde"};
    return {QueueLookup::ServerError, cupsLastErrorString()};
}

bool WaitForDescription(const std::string& strQueue, int nSeconds, const std::function<bool()>& bStop)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    // The stop test comes before each query, so a signal is noticed after at most the query under
    // way and one pause. A stop returns false just as a timeout does, and the caller must tell
    // them apart.
    while (!bStop()) {
        const IppPtr response = QueueAttributes(strQueue, {"printer-make-and-model"});
        if (ipp_attribute_t* model = ippFindAttribute(response.get(), "printer-make-and-model", IPP_TAG_TEXT)) {
            const char* pszModel = ippGetString(model, 0, nullptr);
            // A model other than the raw one shows that the server has replaced its placeholder
            // with the printer's description.
            if (pszModel && std::strcmp(pszModel, RAW_MODEL) != 0)
                return true;
        }
        // Tested after the query, so even a limit of 0 seconds asks once if no stop is pending.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // With a limit of 60 seconds this pause allows about 300 queries at the most.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

std::optional<std::string> FetchPpd(const std::string& strQueue, std::string& strError)
{
    // Where cupsd serves a queue's PPD, as cupsGetPPD3 asks for it.
    const TempFile file("");
    if (!file.Written()) {
        strError = file.Error();
        return std::nullopt;
    }
    // cupsGetFile needs a connection of its own (the default one is IPP's).
    const HttpPtr http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
    if (!http) {
        strError = cupsLastErrorString();
        return std::nullopt;
    }
    const std::string resource = "/printers/" + strQueue + ".ppd";
    if (cupsGetFile(http.get(), resource.c_str(), file.Path().c_str()) != HTTP_STATUS_OK) {
        strError = cupsLastErrorString();
        return std::nullopt;
    }
    std::ifstream in(file.Path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The empty text also covers a file that could not be opened, where bad() alone may stay
    // false.
    if (in.bad() || text.str().empty()) {
        strError = "PPD vuoto o illeggibile";
        return std::nullopt;
    }
    return text.str();
}

std::string MissingFilter(const std::string& strQueue)
{
    const IppPtr response = QueueAttributes(strQueue, {"printer-state-reasons", "printer-state-message"});
    ipp_attribute_t* reasons = ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD);
    for (int i = 0; reasons && i < ippGetCount(reasons); ++i) {
        const char* pszReason = ippGetString(reasons, i, nullptr);
        // The 19 characters compared are the whole of "cups-missing-filter", so the keyword also
        // matches with a suffix such as "-warning".
        if (pszReason && std::strncmp(pszReason, "cups-missing-filter", 19) == 0) {
            ipp_attribute_t* message = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT);
            const char* pszMessage = message ? ippGetString(message, 0, nullptr) : nullptr;
            // The server's message is preferred because it can say more; the keyword stands in
            // when it is missing or empty. A match thus never returns an empty string, which the
            // caller reads as no filter missing.
            return pszMessage && *pszMessage ? pszMessage : pszReason;
        }
    }
    return {};
}

bool KnowsLumoOutput(const std::string& strQueue)
{
    const IppPtr response = QueueAttributes(strQueue, {"document-format-supported"});
    ipp_attribute_t* formats = ippFindAttribute(response.get(), "document-format-supported", IPP_TAG_MIMETYPE);
    // A reply without the attribute counts as not knowing the type, and MakeFormQueue then takes
    // the queue away.
    return formats && ippContainsString(formats, LUMO_OUTPUT_TYPE);
}
