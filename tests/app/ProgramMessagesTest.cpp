// What lumo says when a run fails, as a user reads it on standard error
// with no display ("Lumo: <text>"): every message about a file keeps its
// first words and names the file and the reason, the system's own where a
// system call failed. One row per failure, each run of the real program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FaultSupport.h"
#include "TestSupport.h"
#include "dib/BmpWriter.h"

namespace {

const std::string REPORT = "BOLLA N. 7\r\nCarta continua\r\n\fPagina 2\r\n";

std::string Why(int nErrno)
{
    return std::strerror(nErrno);
}

// A run-length form of this size whose stream ends at once: a few bytes of
// file for any number of pixels.
std::string EmptyRunLength(LONG width, LONG height)
{
    bmp::Fields f = bmp::Of(width, height, 8, BI_RLE8, 2);
    f.image = std::string("\0\1", 2);
    return bmp::Make(f).bytes;
}

// A 2-bit form without the colour table its indices need.
std::string NoColours()
{
    bmp::Fields f = bmp::Of(16, 4, 2);
    f.tableEntries = 0;
    return bmp::Make(f).bytes;
}

std::string Example(const char* pszName)
{
    return FileText(std::string(LUMO_SOURCE_DIR) + "/examples/" + pszName);
}

// The option words of a job with this pitch word and form.
std::vector<std::string> Job(const std::string& strPitch, const std::string& strForm = "")
{
    std::vector<std::string> args = {"/p", "bolla.txt", "1", "P", "couriernew", "n", "n", strPitch};
    if (!strForm.empty())
        args.push_back(strForm);
    return args;
}

struct MessageCase {
    const char* pszName;
    // Makes what the case needs in the run's folder, which holds bolla.txt.
    std::function<void(const std::string& strDir)> prepare;
    std::vector<std::string> args;
    // Lines of standard error, each whole or the start of a line.
    std::vector<std::string> lines;
    // A permission that root would not feel: the row is for other users.
    bool bNotForRoot = false;
    // The run's folder is a small disk filled to the last byte.
    bool bFullDisk = false;
};

void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.pszName;
}

void Nothing(const std::string&) {}

std::vector<MessageCase> Cases()
{
    const auto write = [](const char* pszName, std::string bytes) {
        return [pszName, bytes](const std::string& strDir) {
            std::ofstream(strDir + "/" + pszName, std::ios::binary) << bytes;
        };
    };
    const auto folder = [](const char* pszName) {
        return [pszName](const std::string& strDir) { std::filesystem::create_directory(strDir + "/" + pszName); };
    };
    const std::string form = Example("form.bmp");
    return {
        // The text.
        {"MissingText", Nothing, {"/p", "manca.txt"},
         {"Lumo: apertura file fallita: manca.txt: " + Why(ENOENT)}},
        {"FolderAsText", folder("cartella.txt"), {"/p", "cartella.txt"},
         {"Lumo: apertura file fallita: cartella.txt: " + Why(EISDIR)}},
        {"UnreadableText",
         [](const std::string& strDir) {
             std::ofstream(strDir + "/chiuso.txt") << REPORT;
             std::filesystem::permissions(strDir + "/chiuso.txt", std::filesystem::perms::none);
         },
         {"/p", "chiuso.txt"}, {"Lumo: apertura file fallita: chiuso.txt: " + Why(EACCES)}, true},
        {"EmptyText", write("vuoto.txt", ""), {"/p", "vuoto.txt"}, {"Lumo: file vuoto: vuoto.txt"}},
        {"NoText", Nothing, {}, {"Lumo: apertura file fallita: nessun file indicato"}},
        // The form.
        {"MissingForm", Nothing, Job("10", "manca.bmp"),
         {"Lumo: errore apertura: manca.bmp: " + Why(ENOENT)}},
        {"FolderAsForm", folder("cartella.bmp"), Job("10", "cartella.bmp"),
         {"Lumo: errore apertura: cartella.bmp: " + Why(EISDIR)}},
        {"TextAsForm", write("testo.bmp", "Questo non e' un bitmap, solo testo.\r\n"), Job("10", "testo.bmp"),
         {"Lumo: Invalid bitmap file: testo.bmp: non è un file BMP (non comincia con \"BM\")"}},
        {"FormShorterThanItsHeader", write("corto.bmp", "BM"), Job("10", "corto.bmp"),
         {"Lumo: read error 1: corto.bmp: file più corto dei 14 byte di un'intestazione BMP"}},
        {"FormCutInItsHeader", write("testata.bmp", form.substr(0, 30)), Job("10", "testata.bmp"),
         {"Lumo: Read error 1: testata.bmp: il file finisce prima dell'intestazione che annuncia"}},
        {"FormCutInItsImage", write("tagliato.bmp", form.substr(0, form.size() / 2)), Job("10", "tagliato.bmp"),
         {"Lumo: Invalid bitmap file: tagliato.bmp: il file finisce prima dell'immagine che l'intestazione annuncia"}},
        {"FormTooLargeToDecode", write("grande.bmp", EmptyRunLength(65536, 2049)), Job("10", "grande.bmp"),
         {"Lumo: bitmap troppo grande: grande.bmp: 65536 x 2049 pixel, oltre il limite di 128 MB di immagine "
          "decodificata"}},
        {"FormWiderThanAnyPdf", write("largo.bmp", EmptyRunLength(3000000, 1)), Job("10", "largo.bmp"),
         {"Lumo: bitmap troppo grande: largo.bmp: 3000000 x 1 pixel, oltre il limite di 1048576 pixel per lato"}},
        {"FormWithoutItsColours", write("colori.bmp", NoColours()), Job("10", "colori.bmp"),
         {"Lumo: Invalid bitmap file: colori.bmp: tavolozza dei colori mancante o incompleta: l'intestazione "
          "annuncia 4 colori, il file ne contiene 0"}},
        // The option words and their file.
        {"PitchWordOnTheCommandLine", Nothing, Job("abc"),
         {"Lumo: dimensione Font = 0: \"abc\" sulla riga di comando"}},
        {"PitchWordInTheOptionFile", write("bolla.txt$", "1 P couriernew n n zero"), {"/p", "bolla.txt"},
         {"Lumo: dimensione Font = 0: \"zero\" nel file di opzioni bolla.txt$"}},
        {"FolderAsOptionFile", folder("bolla.txt$"), {"/p", "bolla.txt"},
         {"Lumo: errore apertura: bolla.txt$: " + Why(EISDIR)}},
        // The PDF.
        {"FolderWhereThePdfGoes", folder("bolla.txt.pdf"), {"/p", "bolla.txt"},
         {"Lumo: The PDF file could not be written: bolla.txt.pdf: " + Why(EISDIR)}},
        {"FolderOfThePdfNotWritable",
         [](const std::string& strDir) {
             std::filesystem::permissions(strDir, std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
         },
         {"/p", "bolla.txt"},
         {"Lumo: Could not start print job. The PDF file could not be created: bolla.txt.pdf: " + Why(EACCES)},
         true},
        {"DiskFull", Nothing, {"/p", "bolla.txt"},
         {"Lumo: Could not start print job. The PDF file could not be written: bolla.txt.pdf: " + Why(ENOSPC)},
         false, true},
        // The printer.
        {"UnknownPrinter", Nothing, {"/pt", "bolla.txt", "nessuna", "driver", "port"},
         {"Lumo: Stampante errata: nessuna: The printer \"nessuna\" cannot be used: ",
          "Lumo: Could not start print job. The printer \"nessuna\" cannot be used: "}},
    };
}

class ProgramMessagesTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ProgramMessagesTest, NamesTheFileAndTheReason)
{
    const MessageCase& c = GetParam();
    if (c.bNotForRoot && ::geteuid() == 0)
        GTEST_SKIP() << "root reads and writes whatever the permissions say";
    TempDir dir;
    std::string strRunDir = dir.Path();
    std::unique_ptr<SmallDisk> disk;
    if (c.bFullDisk) {
        disk = std::make_unique<SmallDisk>(dir.Path() + "/disco");
        if (!disk->Mounted())
            GTEST_SKIP() << "no small disk of the test's own (mounting a tmpfs needs root): " << disk->Why();
        strRunDir = disk->Path();
    }
    std::ofstream(strRunDir + "/bolla.txt", std::ios::binary) << REPORT;
    c.prepare(strRunDir);
    if (disk)
        disk->FillLeaving(0);

    std::vector<std::string> argv{LUMO_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramResult result = RunProgram(argv, strRunDir);
    // What the run's folder lost, it gets back, so that it can be removed.
    std::filesystem::permissions(strRunDir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);

    EXPECT_EQ(result.nStatus, 1) << result.strError;
    // A run that failed leaves no PDF, whole or in part.
    EXPECT_FALSE(std::filesystem::is_regular_file(strRunDir + "/bolla.txt.pdf"));
    for (const std::string& expected : c.lines)
        EXPECT_TRUE(result.strError.rfind(expected, 0) == 0 || result.strError.find("\n" + expected) != std::string::npos)
            << "expected a line starting with:\n" << expected << "\nstandard error:\n" << result.strError;
}

INSTANTIATE_TEST_SUITE_P(Failures, ProgramMessagesTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
