// Printer names and saved printer settings, through the printer step and the
// printer selection, against a private CUPS server.
//
// Input: a selector byte, then four parts split at the first three "|LUMO|"
// markers:
//   printer name |LUMO| pdf-printer.conf |LUMO| user lpoptions |LUMO| system lpoptions
// - printer name: the name given after /px (a double quote ends it, as on
//   the command line);
// - pdf-printer.conf: the saved settings of "Lumo PDF";
// - user lpoptions: CUPS's saved destinations in ~/.cups/lpoptions, the file
//   libcups reads last and writes (whenever there is a home, as root too);
// - system lpoptions: the system-wide file under CUPS_SERVERROOT, which
//   libcups reads first.
// Selector bit 0: the job asks for landscape (else portrait).
//
// Each input runs "lumo /px text.txt "NAME" 1 P|L" up to its printer step
// (the named printer's settings read, the job's orientation written back, the
// printer made the default), then the selection a job would make: the
// current printer, and the named printer's device mode and names, and a
// printer context made from them and deleted unused. No job is ever sent.
//
// Checked: every device mode read has its orientation, copies and names in
// range; a printer whose settings can be read after the step has the job's
// orientation and is the default, and saving a queue's settings kept every
// saved option of the destinations the server does not know; a selection
// names the printer asked for.
//
// The print server is the one CUPS_SERVER and CUPS_SERVERROOT name
// (scripts/fuzz.sh starts a private one with scripts/cups-test-server.sh and
// sets them); the target refuses to run without them.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cups/cups.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "platform/system/CommandLine.h"
#include "platform/system/DevMode.h"
#include "platform/drawing/DeviceContext.h"
#include "platform/spool/LpOptionsFile.h"
#include "platform/system/Memory.h"
#include "platform/spool/PaperSizes.h"
#include "platform/pdf/PdfDevice.h"
#include "platform/spool/PdfPrinterStore.h"
#include "platform/framework/PrintDialog.h"
#include "platform/spool/PrinterNames.h"
#include "platform/spool/Printers.h"
#include "platform/system/QuitRequest.h"
#include "platform/system/RunStatus.h"
#include "platform/spool/Spooler.h"
#include "view/CartaView.h"

namespace {

const std::string MARKER = "|LUMO|";

std::string g_strUserLpOptions;
std::string g_strSystemLpOptions;

FUZZ_NO_COVERAGE void CheckDevMode(const DEVMODEA& dm)
{
    FUZZ_CHECK(dm.dmOrientation == DMORIENT_PORTRAIT || dm.dmOrientation == DMORIENT_LANDSCAPE);
    FUZZ_CHECK(dm.dmCopies >= 1);
    FUZZ_CHECK(strnlen(reinterpret_cast<const char*>(dm.dmDeviceName), sizeof dm.dmDeviceName) < sizeof dm.dmDeviceName);
    FUZZ_CHECK(strnlen(reinterpret_cast<const char*>(dm.dmFormName), sizeof dm.dmFormName) < sizeof dm.dmFormName);
    if ((dm.dmFields & DM_PAPERSIZE) && dm.dmPaperSize == DMPAPER_USER)
        FUZZ_CHECK(dm.dmPaperWidth > 0 && dm.dmPaperLength > 0);
    else if (dm.dmFields & DM_PAPERSIZE)
        FUZZ_CHECK(AfxPaperFromNumber(dm.dmPaperSize) != nullptr);
}

// The named printer's settings, checked; FALSE when they cannot be read.
BOOL ReadChecked(const std::string& strName, DEVMODEA& dm, BOOL& bDefault)
{
    dm = DEVMODEA{};
    bDefault = FALSE;
    if (!AfxGetPrinterStore().ReadSettings(strName, dm, bDefault))
        return FALSE;
    CheckDevMode(dm);
    return TRUE;
}

void Select(const std::string& strName)
{
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    if (!AfxCreatePrinterSelection(strName.c_str(), &hDevMode, &hDevNames)) {
        FUZZ_CHECK(!hDevMode && !hDevNames);
        return;
    }
    FUZZ_CHECK(hDevMode && hDevNames && GlobalSize(hDevMode) >= sizeof(DEVMODEA));
    FUZZ_CHECK(std::string(AfxGetDevNamesDevice(hDevNames)) == strName);
    const auto* pDevMode = static_cast<const DEVMODEA*>(GlobalLock(hDevMode));
    FUZZ_CHECK(pDevMode);
    CheckDevMode(*pDevMode);
    // The context a job would print into, made and deleted unused.
    HDC hdc = CreateDCA(nullptr, strName.c_str(), nullptr, pDevMode);
    GlobalUnlock(hDevMode);
    if (hdc)
        FUZZ_CHECK(DeleteDC(hdc));
    GlobalFree(hDevMode);
    GlobalFree(hDevNames);
}

bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

using Options = std::map<std::string, std::string>;

// The same options, but that libcups writes an empty value as a bare name,
// which reads back as "true".
bool SameOptions(const Options& before, const Options& after)
{
    if (before.size() != after.size())
        return false;
    for (const auto& [name, value] : before) {
        const auto it = after.find(name);
        if (it == after.end() || (it->second != value && !(value.empty() && it->second == "true")))
            return false;
    }
    return true;
}

// The saved options of every destination the server does not have (its
// queues are q1 and q2), by name and instance: the lines of one destination
// merged, a later value winning, as libcups reads them.
std::map<std::string, Options> UnknownSavedDests()
{
    std::map<std::string, Options> dests;
    std::set<std::string> unwritable;
    for (const SAVEDDEST& saved : AfxReadSavedDests()) {
        if (saved.bDefault || SameName(saved.strName, "q1") || SameName(saved.strName, "q2"))
            continue;
        const std::string key = Lower(saved.strName) + "/" + Lower(saved.strInstance);
        auto& options = dests[key];
        cups_option_t* pOptions = nullptr;
        const int nOptions = cupsParseOptions(saved.strOptions.c_str(), 0, &pOptions);
        for (int i = 0; i < nOptions; ++i)
            options[pOptions[i].name] = pOptions[i].value;
        cupsFreeOptions(nOptions, pOptions);
        // libcups writes a '#' as it is, and its reader takes it for a
        // comment: such a destination cannot come back whole from any writer.
        if (key.find('#') != std::string::npos)
            unwritable.insert(key);
        for (const auto& [name, value] : options)
            if (name.find('#') != std::string::npos || value.find('#') != std::string::npos)
                unwritable.insert(key);
    }
    for (const std::string& key : unwritable)
        dests.erase(key);
    return dests;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* server = std::getenv("CUPS_SERVER");
    const char* root = std::getenv("CUPS_SERVERROOT");
    if (!server || !*server || !root || !*root || ::access(server, F_OK) != 0) {
        std::fprintf(stderr,
                     "fuzz_printer needs a private CUPS server: start one with scripts/cups-test-server.sh start "
                     "DIR and export what scripts/cups-test-server.sh env DIR prints (scripts/fuzz.sh does both).\n");
        std::exit(1);
    }
    fuzz::PrivateEnvironment(true);
    // Printer contexts are PDF devices, as the program's start makes them.
    AfxUsePdfDevices();
    const std::string strUserFile = fuzz::WorkDir() + "/home/.cups/lpoptions";
    const std::string strSystemFile = std::string(root) + "/lpoptions";
    g_strUserLpOptions = strUserFile;
    g_strSystemLpOptions = strSystemFile;
    ::mkdir((fuzz::WorkDir() + "/home/.cups").c_str(), 0700);
    ::mkdir((fuzz::WorkDir() + "/home/.config/lumo").c_str(), 0700);
    fuzz::WriteFile("text.txt", "A\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader in(data, size);
    const uint8_t selector = in.Byte();
    std::string strName = in.Until(MARKER);
    const std::string strPdfSettings = in.Until(MARKER);
    const std::string strUser = in.Until(MARKER);
    const std::string strSystem = in.Rest();

    // The name as the command line can carry it: up to a double quote or a NUL.
    strName = strName.substr(0, strName.find_first_of(std::string("\"\0", 2)));
    fuzz::WriteFile("home/.config/lumo/pdf-printer.conf", strPdfSettings);
    std::FILE* f = std::fopen(g_strUserLpOptions.c_str(), "wb");
    FUZZ_CHECK(f && std::fwrite(strUser.data(), 1, strUser.size(), f) == strUser.size() && std::fclose(f) == 0);
    f = std::fopen(g_strSystemLpOptions.c_str(), "wb");
    FUZZ_CHECK(f && std::fwrite(strSystem.data(), 1, strSystem.size(), f) == strSystem.size() && std::fclose(f) == 0);

    const auto unknownBefore = UnknownSavedDests();

    // The printer step, as "/px" runs it.
    const bool bLandscape = selector & 1;
    const std::string strLine =
        "lumo /px " + fuzz::WorkDir() + "/text.txt \"" + strName + "\" 1 " + (bLandscape ? "L" : "P");
    AfxSetRawCommandLine(strLine.c_str());
    AfxClearQuit();
    AfxClearRunStatus();
    {
        CCartaView view;
        view.ReadJobOptions();
        // An empty name between its quotes reads on into the next words.
        if (!strName.empty())
            FUZZ_CHECK(view.m_nOrientation == (bLandscape ? 2 : 1));
    }

    // Whatever the names and files, what can be read is in range; a printer
    // that took the step holds the job's orientation and is the default.
    DEVMODEA dm{};
    BOOL bDefault = FALSE;
    if (!strName.empty() && ReadChecked(strName, dm, bDefault)) {
        FUZZ_CHECK(dm.dmOrientation == (bLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT));
        FUZZ_CHECK(bDefault);
        FUZZ_CHECK(SameName(AfxGetPrinterStore().DefaultPrinter(), strName));
        // Saving a queue's settings keeps the saved options of every
        // destination the server does not know now.
        if (!AfxIsPdfPrinter(strName)) {
            const auto unknownAfter = UnknownSavedDests();
            for (const auto& [key, options] : unknownBefore) {
                const auto it = unknownAfter.find(key);
                FUZZ_CHECK(it != unknownAfter.end() || options.empty());
                if (it != unknownAfter.end() && !SameOptions(options, it->second)) {
                    std::fprintf(stderr, "saved options of %s changed:\n", key.c_str());
                    for (const auto& [name, value] : options)
                        std::fprintf(stderr, "  before %s=[%s]\n", name.c_str(), value.c_str());
                    for (const auto& [name, value] : it->second)
                        std::fprintf(stderr, "  after  %s=[%s]\n", name.c_str(), value.c_str());
                    FUZZ_CHECK(!"the saved options of a destination the server does not know are kept");
                }
            }
        }
    }

    // The selection a job makes: the current printer, and the one named.
    const std::string strCurrent = AfxGetCurrentPrinter();
    FUZZ_CHECK(!strCurrent.empty());
    if (ReadChecked(strCurrent, dm, bDefault))
        Select(strCurrent);
    if (!strName.empty())
        Select(strName);
    AfxClearQuit();
    AfxClearRunStatus();
    return 0;
}
