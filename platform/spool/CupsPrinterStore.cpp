#include "CupsPrinterStore.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "LpOptionsFile.h"
#include "PaperSizes.h"
#include "CupsHandles.h"
#include "ServerWait.h"
#include "../system/SystemError.h"

namespace {

constexpr size_t MAX_QUEUE_NAME = 127;
// How long the server may take to answer once a lookup has failed.
constexpr int LOOKUP_CONNECT_MSEC = 5000;
constexpr char NOT_FOUND_TEXT[] = "The printer or class does not exist.";
constexpr char BAD_NAME_TEXT[] =
    "The printer or class does not exist: a CUPS printer name has 1 to 127 bytes and no spaces, "
    "control characters, /, \\, ?, ', \" or #.";

void FailWithCupsError()
{
    const char* text = cupsLastErrorString();
    AfxSetLastError(ERROR_PRINT_SYSTEM, text && *text ? text : NOT_FOUND_TEXT);
}

struct OptionsFree {
    int nOptions = 0;
    void operator()(cups_option_t* options) const { cupsFreeOptions(nOptions, options); }
};

// Every destination with its saved options, as cupsGetDests2 gives them, and
// written back as a whole with cupsSetDests2.
class CDestList {
public:
    CDestList() { m_nDests = cupsGetDests2(CUPS_HTTP_DEFAULT, &m_pDests); }
    ~CDestList() { cupsFreeDests(m_nDests, m_pDests); }
    CDestList(const CDestList&) = delete;
    CDestList& operator=(const CDestList&) = delete;

    cups_dest_t* Find(const std::string& strName, const std::string& strInstance = {}) const
    {
        return cupsGetDest(strName.c_str(), strInstance.empty() ? nullptr : strInstance.c_str(), m_nDests,
                           m_pDests);
    }
    // Pointers taken from the list before are no longer valid afterwards.
    cups_dest_t* Add(const std::string& strName, const std::string& strInstance)
    {
        m_nDests = cupsAddDest(strName.c_str(), strInstance.empty() ? nullptr : strInstance.c_str(), m_nDests,
                               &m_pDests);
        return Find(strName, strInstance);
    }
    cups_dest_t* begin() const { return m_pDests; }
    cups_dest_t* end() const { return m_pDests + m_nDests; }
    bool Save() const { return cupsSetDests2(CUPS_HTTP_DEFAULT, m_nDests, m_pDests) == 0; }

private:
    int m_nDests = 0;
    cups_dest_t* m_pDests = nullptr;
};

const char* Option(const cups_dest_t& dest, const char* pszName)
{
    return cupsGetOption(pszName, dest.num_options, dest.options);
}

void SetOption(cups_dest_t& dest, const char* pszName, const std::string& strValue)
{
    dest.num_options = cupsAddOption(pszName, strValue.c_str(), dest.num_options, &dest.options);
}

void RemoveOption(cups_dest_t& dest, const char* pszName)
{
    dest.num_options = cupsRemoveOption(pszName, dest.num_options, &dest.options);
}

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool Is(const char* pszValue, const char* pszWord)
{
    return pszValue && SameText(pszValue, pszWord);
}

// Copies a text into a fixed field, cut so that it stays NUL-terminated and
// no UTF-8 character is split.
template <size_t N>
void CopyCut(BYTE (&field)[N], const std::string& strText)
{
    size_t n = std::min(strText.size(), N - 1);
    while (n > 0 && n < strText.size() && (static_cast<unsigned char>(strText[n]) & 0xC0) == 0x80)
        --n;
    std::memset(field, 0, N);
    std::memcpy(field, strText.data(), n);
}

template <size_t N>
std::string FieldText(const BYTE (&field)[N])
{
    const auto* text = reinterpret_cast<const char*>(field);
    return std::string(text, strnlen(text, N));
}

short OrientationOf(const cups_dest_t& dest)
{
    if (const char* value = Option(dest, "orientation-requested")) {
        const bool bLandscape = Is(value, "4") || Is(value, "5") || Is(value, "landscape") ||
                                Is(value, "reverse-landscape");
        return bLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    }
    // The older spelling lp still takes: "-o landscape".
    if (const char* value = Option(dest, "landscape")) {
        const bool bOff = Is(value, "false") || Is(value, "no") || Is(value, "off") || Is(value, "0");
        return bOff ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
    }
    return DMORIENT_PORTRAIT;
}

short CopiesOf(const cups_dest_t& dest)
{
    const char* value = Option(dest, "copies");
    if (!value)
        return 1;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    return end != value && *end == '\0' && n >= 1 && n <= SHRT_MAX ? static_cast<short>(n) : 1;
}

// The size a media name stands for, whichever of CUPS's spellings it uses.
const pwg_media_t* LookUpMedia(const std::string& strName)
{
    if (const pwg_media_t* media = pwgMediaForPWG(strName.c_str()))
        return media;
    if (const pwg_media_t* media = pwgMediaForPPD(strName.c_str()))
        return media;
    return pwgMediaForLegacy(strName.c_str());
}

// The printer's own default size, for a destination with no saved media.
std::string DefaultMediaOf(cups_dest_t& dest)
{
    const DestInfoPtr info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, &dest));
    cups_size_t size{};
    if (info && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, &dest, info.get(), 0, &size))
        return size.media;
    return {};
}

void FillPaper(DEVMODEA& dm, const std::string& strMedia)
{
    // "media" may list a source or a type after the size: the first value
    // that names a size is the size.
    std::string strName;
    const pwg_media_t* pMedia = nullptr;
    for (size_t begin = 0; begin <= strMedia.size();) {
        size_t end = strMedia.find(',', begin);
        if (end == std::string::npos)
            end = strMedia.size();
        const std::string token = strMedia.substr(begin, end - begin);
        if (strName.empty())
            strName = token;
        if (!token.empty() && (pMedia = LookUpMedia(token)) != nullptr) {
            strName = token;
            break;
        }
        begin = end + 1;
    }
    if (strName.empty())
        return;
    if (const PAPERSIZE* pPaper = AfxPaperFromName(pMedia ? pMedia->pwg : strName)) {
        dm.dmPaperSize = pPaper->nPaper;
        dm.dmFields |= DM_PAPERSIZE;
    } else if (pMedia && pMedia->width > 0 && pMedia->length > 0 && pMedia->width / 10 <= SHRT_MAX &&
               pMedia->length / 10 <= SHRT_MAX) {
        dm.dmPaperSize = DMPAPER_USER;
        dm.dmPaperWidth = static_cast<short>(pMedia->width / 10);
        dm.dmPaperLength = static_cast<short>(pMedia->length / 10);
        dm.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    }
    CopyCut(dm.dmFormName, strName);
    dm.dmFields |= DM_FORMNAME;
}

void FillDuplex(DEVMODEA& dm, const cups_dest_t& dest)
{
    const char* value = Option(dest, "sides");
    if (Is(value, "one-sided"))
        dm.dmDuplex = DMDUP_SIMPLEX;
    else if (Is(value, "two-sided-long-edge"))
        dm.dmDuplex = DMDUP_VERTICAL;
    else if (Is(value, "two-sided-short-edge"))
        dm.dmDuplex = DMDUP_HORIZONTAL;
    else
        return;
    dm.dmFields |= DM_DUPLEX;
}

void FillColor(DEVMODEA& dm, const cups_dest_t& dest)
{
    const char* value = Option(dest, "print-color-mode");
    if (Is(value, "color"))
        dm.dmColor = DMCOLOR_COLOR;
    else if (Is(value, "monochrome") || Is(value, "process-monochrome") || Is(value, "auto-monochrome") ||
             Is(value, "bi-level") || Is(value, "process-bi-level"))
        dm.dmColor = DMCOLOR_MONOCHROME;
    else
        return;
    dm.dmFields |= DM_COLOR;
}

std::string MediaOptionOf(const cups_dest_t& dest)
{
    // PageSize comes only from lpoptions, where a user saved it, while media
    // may be the server's default: the saved choice wins, as in CUPS's filters.
    if (const char* value = Option(dest, "PageSize"))
        return value;
    if (const char* value = Option(dest, "media"))
        return value;
    return {};
}

DEVMODEA DevModeOf(cups_dest_t& dest)
{
    DEVMODEA dm{};
    CopyCut(dm.dmDeviceName, dest.name);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEA);
    dm.dmFields = DM_ORIENTATION | DM_COPIES;
    dm.dmOrientation = OrientationOf(dest);
    dm.dmCopies = CopiesOf(dest);
    std::string strMedia = MediaOptionOf(dest);
    if (strMedia.empty())
        strMedia = DefaultMediaOf(dest);
    FillPaper(dm, strMedia);
    FillDuplex(dm, dest);
    FillColor(dm, dest);
    return dm;
}

bool IsMediaName(const std::string& strName)
{
    return !strName.empty() && std::all_of(strName.begin(), strName.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '.' || c == '-';
    });
}

// The media value for a changed paper in dm, or empty when it is unchanged or
// names no size CUPS knows.
std::string ChangedMedia(const DEVMODEA& cur, const DEVMODEA& dm)
{
    const bool bUser = dm.dmPaperSize == DMPAPER_USER;
    const bool bSizeChanged = (dm.dmFields & DM_PAPERSIZE) &&
                              (dm.dmPaperSize != cur.dmPaperSize ||
                               (bUser && (dm.dmPaperWidth != cur.dmPaperWidth || dm.dmPaperLength != cur.dmPaperLength)));
    if (bSizeChanged) {
        if (const PAPERSIZE* pPaper = AfxPaperFromNumber(dm.dmPaperSize))
            return pPaper->pszPwg;
        if (bUser && dm.dmPaperWidth > 0 && dm.dmPaperLength > 0)
            if (const pwg_media_t* pMedia = pwgMediaForSize(dm.dmPaperWidth * 10, dm.dmPaperLength * 10))
                return pMedia->pwg;
        return {};
    }
    const std::string strForm = FieldText(dm.dmFormName);
    if ((dm.dmFields & DM_FORMNAME) && strForm != FieldText(cur.dmFormName) && IsMediaName(strForm))
        return strForm;
    return {};
}

// Puts into dest the fields of dm that differ from cur, its saved state.
// Returns whether it changed anything.
bool ApplyChanges(cups_dest_t& dest, const DEVMODEA& cur, const DEVMODEA& dm)
{
    bool bChanged = false;
    if ((dm.dmFields & DM_ORIENTATION) && dm.dmOrientation != cur.dmOrientation &&
        (dm.dmOrientation == DMORIENT_PORTRAIT || dm.dmOrientation == DMORIENT_LANDSCAPE)) {
        SetOption(dest, "orientation-requested", dm.dmOrientation == DMORIENT_LANDSCAPE ? "4" : "3");
        RemoveOption(dest, "landscape"); // the same setting in its older spelling
        bChanged = true;
    }
    if ((dm.dmFields & DM_COPIES) && dm.dmCopies != cur.dmCopies && dm.dmCopies >= 1) {
        SetOption(dest, "copies", std::to_string(dm.dmCopies));
        bChanged = true;
    }
    if (const std::string strMedia = ChangedMedia(cur, dm); !strMedia.empty()) {
        SetOption(dest, "media", strMedia);
        RemoveOption(dest, "PageSize");
        bChanged = true;
    }
    if ((dm.dmFields & DM_DUPLEX) && dm.dmDuplex != cur.dmDuplex && dm.dmDuplex >= DMDUP_SIMPLEX &&
        dm.dmDuplex <= DMDUP_HORIZONTAL) {
        static const char* const sides[] = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};
        SetOption(dest, "sides", sides[dm.dmDuplex - DMDUP_SIMPLEX]);
        bChanged = true;
    }
    if ((dm.dmFields & DM_COLOR) && dm.dmColor != cur.dmColor &&
        (dm.dmColor == DMCOLOR_MONOCHROME || dm.dmColor == DMCOLOR_COLOR)) {
        SetOption(dest, "print-color-mode", dm.dmColor == DMCOLOR_COLOR ? "color" : "monochrome");
        bChanged = true;
    }
    return bChanged;
}

std::string Key(const std::string& strName, const std::string& strInstance)
{
    std::string key = strName + "/" + strInstance;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

// cupsSetDests2 writes only the destinations in the list, and cupsGetDests2
// leaves out the saved ones the server does not know now (a printer switched
// off, a queue not yet made): put them back so that their lines survive.
void KeepUnknownSavedDests(CDestList& dests, const std::vector<SAVEDDEST>& saved)
{
    std::set<std::string> added;
    for (const SAVEDDEST& entry : saved) {
        const std::string key = Key(entry.strName, entry.strInstance);
        if (!added.count(key) && dests.Find(entry.strName, entry.strInstance))
            continue;
        cups_dest_t* dest = dests.Add(entry.strName, entry.strInstance);
        if (!dest)
            continue;
        added.insert(key);
        cups_option_t* pOptions = nullptr;
        const int nOptions = cupsParseOptions(entry.strOptions.c_str(), 0, &pOptions);
        const std::unique_ptr<cups_option_t, OptionsFree> owner(pOptions, OptionsFree{nOptions});
        for (int i = 0; i < nOptions; ++i)
            SetOption(*dest, pOptions[i].name, pOptions[i].value);
    }
}

// The default destination as the lpoptions files say it, and only so: the
// server's default, or one from LPDEST or PRINTER, is not pinned there.
void KeepSavedDefault(CDestList& dests, const std::vector<SAVEDDEST>& saved)
{
    const auto it = std::find_if(saved.rbegin(), saved.rend(), [](const SAVEDDEST& e) { return e.bDefault; });
    for (cups_dest_t& dest : dests) {
        const std::string strInstance = dest.instance ? dest.instance : "";
        dest.is_default = it != saved.rend() && SameText(dest.name, it->strName) &&
                          SameText(strInstance, it->strInstance);
    }
}

BOOL FailBadName()
{
    AfxSetLastError(ERROR_INVALID_PRINTER_NAME, BAD_NAME_TEXT);
    return FALSE;
}

// A destination CUPS could not give: its word for why, unless its server does
// not answer at all, which CUPS reports as a printer that does not exist.
void FailLookup(const std::string& strName)
{
    const HttpPtr http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                    LOOKUP_CONNECT_MSEC, nullptr));
    if (http) {
        FailWithCupsError();
        return;
    }
    const char* text = cupsLastErrorString();
    AfxSetLastError(ERROR_PRINT_SYSTEM, "The printer \"" + strName + "\" cannot be used: the print server " +
                                            cupsServer() + " does not answer (" +
                                            (text && *text ? text : "no connection") + ").");
}

// A destination missing from the list: CUPS's own word for why.
BOOL FailNotFound(const std::string& strName)
{
    const DestPtr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, strName.c_str(), nullptr));
    if (dest)
        AfxSetLastError(ERROR_PRINT_SYSTEM, NOT_FOUND_TEXT);
    else
        FailLookup(strName);
    return FALSE;
}

// The default destination the user chose, as CUPS looks for it before it asks
// the server: LPDEST, else PRINTER unless it is "lp", else the last Default
// line of the lpoptions files. Empty when none was chosen.
std::string ChosenDefault()
{
    const char* env = std::getenv("LPDEST");
    if (!env || !*env) {
        env = std::getenv("PRINTER");
        if (env && std::strcmp(env, "lp") == 0)
            env = nullptr;
    }
    if (env && *env) {
        std::string strName = env;
        return strName.substr(0, strName.find('/'));
    }
    const std::vector<SAVEDDEST> saved = AfxReadSavedDests();
    const auto it = std::find_if(saved.rbegin(), saved.rend(), [](const SAVEDDEST& e) { return e.bDefault; });
    return it != saved.rend() ? it->strName : "";
}

} // namespace

bool CCupsPrinterStore::IsQueueName(const std::string& strName)
{
    if (strName.empty() || strName.size() > MAX_QUEUE_NAME)
        return false;
    return std::none_of(strName.begin(), strName.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7F || c == '/' || c == '\\' || c == '?' || c == '\'' || c == '"' || c == '#';
    });
}

BOOL CCupsPrinterStore::Exists(const std::string& strName)
{
    if (!IsQueueName(strName))
        return FailBadName();
    const DestPtr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, strName.c_str(), nullptr));
    if (!dest) {
        FailLookup(strName);
        return FALSE;
    }
    return TRUE;
}

BOOL CCupsPrinterStore::ReadSettings(const std::string& strName, DEVMODEA& dm, BOOL& bDefault)
{
    if (!IsQueueName(strName))
        return FailBadName();
    const CDestList dests;
    cups_dest_t* dest = dests.Find(strName);
    if (!dest)
        return FailNotFound(strName);
    dm = DevModeOf(*dest);
    bDefault = dest->is_default ? TRUE : FALSE;
    return TRUE;
}

BOOL CCupsPrinterStore::WriteSettings(const std::string& strName, const DEVMODEA& dm, BOOL bMakeDefault)
{
    if (!IsQueueName(strName))
        return FailBadName();
    CDestList dests;
    cups_dest_t* dest = dests.Find(strName);
    if (!dest)
        return FailNotFound(strName);
    const DEVMODEA cur = DevModeOf(*dest);
    if (!ApplyChanges(*dest, cur, dm) && !bMakeDefault)
        return TRUE;

    const std::string strQueue = dest->name;
    const std::vector<SAVEDDEST> saved = AfxReadSavedDests();
    KeepUnknownSavedDests(dests, saved);
    if (bMakeDefault) {
        for (cups_dest_t& d : dests)
            d.is_default = !d.instance && SameText(d.name, strQueue);
    } else {
        KeepSavedDefault(dests, saved);
    }
    if (!dests.Save()) {
        FailWithCupsError();
        return FALSE;
    }
    return TRUE;
}

std::string CCupsPrinterStore::DefaultPrinter()
{
    const DestPtr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (dest && dest->name)
        return dest->name;
    // A default the user chose that CUPS cannot confirm (its server is down,
    // the queue is gone) stays the job's printer, as it does for lp: the job
    // then fails there with CUPS's word, and never goes quietly elsewhere.
    return ChosenDefault();
}

std::vector<std::string> CCupsPrinterStore::EnumPrinters()
{
    std::vector<std::string> names;
    const CDestList dests;
    for (const cups_dest_t& dest : dests)
        if (!dest.instance && dest.name)
            names.emplace_back(dest.name);
    return names;
}

SHEETMARGINS CCupsPrinterStore::Margins(const std::string& strName, int cxHmm, int cyHmm)
{
    const auto key = std::make_tuple(strName, cxHmm, cyHmm);
    if (const auto it = m_margins.find(key); it != m_margins.end())
        return it->second;
    if (!IsQueueName(strName))
        return {};
    // Asked on the asking thread's shared connection: a question left to end
    // on its own thread has one of its own there, and takes nothing with it.
    auto margins = std::make_shared<SHEETMARGINS>();
    const SERVERCALL answer = AfxCallServer(strName, [margins, strName, cxHmm, cyHmm] {
        const DestPtr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, strName.c_str(), nullptr));
        const DestInfoPtr info(dest ? cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()) : nullptr);
        cups_size_t size{};
        if (info && cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest.get(), info.get(), cxHmm, cyHmm,
                                           CUPS_MEDIA_FLAGS_DEFAULT, &size))
            *margins = {size.left, size.top, size.right, size.bottom};
    });
    // A server that did not answer has said nothing to keep: asked again next time.
    if (answer != SERVERCALL::Answered)
        return {};
    m_margins.emplace(key, *margins);
    return *margins;
}
