// lumo-formqueue CODA URI [NOME=VALORE ...]: a form queue on a driverless
// printer in one command. CUPS makes the queue from the printer's own
// description (lpadmin -m everywhere: its sizes, margins, trays and
// formats), the PPD it made gets the lines that send text through Lumo to
// each of the printer's formats, and the queue is enabled with the settings
// given. Any failure takes the queue away again.
#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Arguments.h"
#include "FormPpd.h"
#include "Lpadmin.h"
#include "PrinterQuery.h"
#include "QueueUndo.h"
#include "ServerQueue.h"
#include "TempFile.h"
#include "../system/EscapedText.h"

#include <cups/cups.h>

namespace {

// How long the printer may take to answer, and the server to describe it.
constexpr int PRINTER_SECONDS = 30;
constexpr int DESCRIPTION_SECONDS = 60;

volatile sig_atomic_t g_nStopSignal = 0;

void OnStopSignal(int nSignal)
{
    g_nStopSignal = nSignal;
}

// Ctrl-C, a hang-up or a kill while the queue is half made: the run stops
// at the next step and takes the queue away.
void CatchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(nSignal, &action, nullptr);
}

// A line of what it says: the printer's answers, lpadmin's words and the
// names given come from outside, and are written out as the filter writes
// its server lines.
void Say(std::FILE* pStream, const std::string& strLine)
{
    std::fprintf(pStream, "%s\n", AfxEscapeControls(strLine).c_str());
}

int Fail(const std::string& strMessage)
{
    Say(stderr, "lumo-formqueue: " + strMessage);
    return 1;
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string result;
    for (const std::string& word : words)
        result += (result.empty() ? "" : ", ") + word;
    return result.empty() ? "nessun formato" : result;
}

int MakeFormQueue(const FormQueueArguments& args)
{
    const std::string& queue = args.strQueue;
    const std::string& uri = args.strUri;
    if (!IsIppUri(uri))
        return Fail("stampante non driverless: " + uri +
                    ": serve il suo indirizzo ipp:// o ipps:// (per le altre stampanti, lpadmin -P con il PPD di Lumo)");

    const QueueState existing = LookUpQueue(queue);
    if (existing.lookup == QueueLookup::ServerError)
        return Fail(std::string("server CUPS non raggiungibile: ") + cupsServer() + ": " + existing.strError);
    if (existing.lookup == QueueLookup::Exists)
        return Fail("coda già esistente: " + queue + ": la toglie lpadmin -x " + queue);

    const PrinterAnswer printer = AskPrinter(uri, PRINTER_SECONDS);
    if (g_nStopSignal)
        return Fail("interrotto: la coda " + queue + " non è stata fatta");
    if (!printer.bAnswered)
        return Fail("stampante non raggiungibile: " + uri + ": " + printer.strError);
    if (!printer.TakesLumoFormat())
        return Fail("la stampante non accetta né PDF né raster PWG o Apple: " + uri + ": accetta " +
                    Joined(printer.formats));

    QueueUndo undo(queue);
    const LpadminResult made = RunLpadmin({"-p", queue, "-v", uri, "-m", "everywhere"});
    if (!made.bSucceeded)
        return Fail("coda rifiutata da CUPS: " + queue + " per " + uri + ": " + made.strMessage + undo.Undo());

    if (!WaitForDescription(queue, DESCRIPTION_SECONDS, [] { return g_nStopSignal != 0; })) {
        if (g_nStopSignal)
            return Fail("interrotto: la coda " + queue + " non è stata fatta" + undo.Undo());
        return Fail("descrizione della stampante non avuta: " + uri + ": il server CUPS non l'ha fatta in " +
                    std::to_string(DESCRIPTION_SECONDS) + " secondi (il suo error_log dice perché)" + undo.Undo());
    }

    std::string error;
    const std::optional<std::string> ppd = FetchPpd(queue, error);
    if (!ppd)
        return Fail("PPD della coda non avuto dal server CUPS: " + queue + " per " + uri + ": " + error + undo.Undo());
    const std::optional<std::string> lumoPpd = AddLumoFilter(*ppd);
    if (!lumoPpd)
        return Fail("PPD della coda senza un formato per Lumo (PDF, raster PWG o Apple): " + queue + " per " + uri +
                    undo.Undo());
    const TempFile formPpd(*lumoPpd);
    if (!formPpd.Written())
        return Fail("PPD della coda non scritto: " + formPpd.Path() + ": " + formPpd.Error() + undo.Undo());

    std::vector<std::string> words = {"-p", queue, "-P", formPpd.Path(), "-E"};
    for (const std::string& setting : args.settings) {
        words.push_back("-o");
        words.push_back(setting);
    }
    const LpadminResult finished = RunLpadmin(words);
    if (g_nStopSignal)
        return Fail("interrotto: la coda " + queue + " non è stata fatta" + undo.Undo());
    if (!finished.bSucceeded)
        return Fail("impostazioni rifiutate da CUPS: " + queue + " per " + uri + ": " + finished.strMessage +
                    undo.Undo());
    const std::string missing = MissingFilter(queue);
    if (!missing.empty())
        return Fail("filtro di Lumo assente sul server CUPS: " + queue + " per " + uri + ": " + missing +
                    undo.Undo());
    if (!KnowsLumoOutput(queue))
        return Fail("filtro di Lumo assente sul server CUPS: " + queue + " per " + uri +
                    ": il server non conosce i tipi MIME di Lumo (lumotopdf, lumo.types e lumo.convs vengono con "
                    "il pacchetto lumo-server; cupsd li legge quando riparte)" + undo.Undo());

    undo.Keep();
    Say(stdout, "coda " + queue + " pronta: " + uri + " (" + printer.strMakeAndModel + "), i testi stampati da Lumo");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.size() == 1 && (words[0] == "-h" || words[0] == "--help")) {
        std::printf("%s\n", g_pszFormQueueUsage);
        return 0;
    }
    std::string error;
    const std::optional<FormQueueArguments> args = ReadArguments(words, error);
    if (!args) {
        Fail(error);
        std::fprintf(stderr, "%s\n", g_pszFormQueueUsage);
        return 1;
    }
    CatchStopSignals();
    return MakeFormQueue(*args);
}
