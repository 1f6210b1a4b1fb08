// lumo-formqueue against the private server and its printer simulator: it
// makes a working form queue from the printer's own description in one
// command, and refuses clearly, leaving nothing behind, what it cannot make.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CupsServerTest.h"
#include "PdfReadBack.h"
#include "ReceivedJob.h"

namespace {

// In IPP's job-state numbering 6 is processing-stopped, 7 canceled, 8 aborted and 9 completed, so
// a state of at least this one ends the wait in Print, whether the job succeeded or not.
constexpr int IPP_JOB_STOPPED = 6;
constexpr int IPP_JOB_COMPLETED = 9;
const std::string SERVER_DIR = LUMO_CUPSD_DIR;
const std::string IPP_DIR = SERVER_DIR + "/ipp";
// Names bolla.bmp, which SetUp copies into the server's forms folder. The tests wrap these words
// in double quotes, so that CUPS takes them, blanks included, as the single value of
// lumo-options-default.
const std::string FORM_WORDS = "1 L couriernew b n 1006 bolla.bmp 0 0 2970 2100";

// Gives an empty string when the file cannot be opened, so a missing PPD shows up as a failed
// search for the lines it should hold.
std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The command inherits this process's environment, so it works on the private server that the
// fixture's SetUp insists on.
ToolResult FormQueue(const std::vector<std::string>& args)
{
    std::vector<std::string> command = {LUMO_FORMQUEUE};
    command.insert(command.end(), args.begin(), args.end());
    return RunTool(command);
}

// Relies on lpstat ending with a non-zero status for a destination it does not know.
bool QueueExists(const std::string& strQueue)
{
    return RunTool({"lpstat", "-v", strQueue}).nStatus == 0;
}

// A second simulator that takes only the formats given, on a free port of
// its own, on the suite's bus; stopped with the test.
class FormatsOnlyPrinter {
public:
    // Binding with sin_port left at 0 makes the kernel pick a free port, which getsockname then
    // reads back. The port stays 0 if either call fails.
    explicit FormatsOnlyPrinter(const std::string& strFormats)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_nPort = ntohs(address.sin_port);
        // The socket was needed only to learn the port number: it is closed before the fork so
        // that ippeveprinter can bind the same port.
        close(fd);
        // The strings are built before the fork and must live until execlp: putenv keeps the
        // pointer it is given instead of copying the text.
        const std::string bus = "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + IPP_DIR + "/dbus.sock";
        const std::string port = std::to_string(m_nPort), spool = m_dir.Folder("spool");
        m_pid = fork();
        if (m_pid == 0) {
            putenv(const_cast<char*>(bus.c_str()));
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("ippeveprinter", "ippeveprinter", "-r", "off", "-n", "localhost", "-p", port.c_str(), "-f",
                   strFormats.c_str(), "-d", spool.c_str(), "Formats only", static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit ends the child at once, without running the
            // exit handlers or flushing the output buffers it inherited from the test process,
            // which would otherwise repeat the test's own output.
            _exit(127);
        }
        // Waits at most 100 times a tenth of a second, about 10 seconds. The constructor returns
        // even when the simulator never came up, so each test asserts Answers() or Listens()
        // before it uses the printer.
        for (int i = 0; i < 100 && !Listens(); ++i)
            usleep(100000);
    }
    ~FormatsOnlyPrinter()
    {
        // The test on the pid matters: after a failed fork it is -1, and kill(-1) would signal
        // every process this user may signal. waitpid reaps the child before m_dir, destroyed
        // after this body, goes away.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    FormatsOnlyPrinter(const FormatsOnlyPrinter&) = delete;
    FormatsOnlyPrinter& operator=(const FormatsOnlyPrinter&) = delete;

    std::string Uri() const { return "ipp://localhost:" + std::to_string(m_nPort) + "/ipp/print"; }
    // Stricter than Listens: ipptool sends a real Get-Printer-Attributes request, with a 2 second
    // timeout, and succeeds only when the reply passes the checks of its test file.
    bool Answers() const
    {
        return RunTool({"ipptool", "-q", "-T", "2", Uri(), "get-printer-attributes.test"}).nStatus == 0;
    }
    // Takes connections, whatever its answers hold.
    bool Listens() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(m_nPort));
        const bool bListens = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return bListens;
    }

private:
    TempDir m_dir;
    int m_nPort = 0;
    pid_t m_pid = -1;
};

// Each queue name goes into m_queues before the command that may make it, so that TearDown also
// removes a queue left by a test that failed halfway.
class FormQueueCupsTest : public CupsServerTest {
protected:
    void SetUp() override
    {
        CupsServerTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test's body, but TearDown still runs.
        ASSERT_FALSE(PrinterUri().empty()) << "the test server has no printer simulator";
        std::filesystem::copy_file(std::string(LUMO_EXAMPLES) + "/form.bmp", SERVER_DIR + "/forms/bolla.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    void TearDown() override
    {
        // A refused command leaves a name in the list with no queue behind it, hence the check
        // before lpadmin. The queues go first, while the fixture's own clean-up is still to come.
        for (const std::string& queue : m_queues)
            if (QueueExists(queue))
                RunTool({"lpadmin", "-x", queue});
        std::filesystem::remove(SERVER_DIR + "/forms/bolla.bmp");
        CupsServerTest::TearDown();
    }

    // lumo-formqueue QUEUE SIMULATOR [settings...], the queue taken away after the test.
    ToolResult Make(const std::string& strQueue, const std::vector<std::string>& settings = {})
    {
        m_queues.push_back(strQueue);
        std::vector<std::string> args = {strQueue, PrinterUri()};
        args.insert(args.end(), settings.begin(), settings.end());
        return FormQueue(args);
    }

    // lp -d QUEUE FILE; what the printer received (nothing when it received nothing).
    std::optional<ReceivedJob> Print(const std::string& strQueue, const std::string& strFile)
    {
        // Must be read before lp runs: WaitForReceivedJob takes it as the mark that tells the new
        // job from earlier ones, and a quick job could already have arrived afterwards.
        const int before = LastReceivedJobNumber();
        const ToolResult sent = RunTool({"lp", "-d", strQueue, strFile});
        EXPECT_EQ(sent.nStatus, 0) << sent.strOutput;
        const int job = LastJob(strQueue.c_str());
        int state = 0;
        // Polls for about 30 seconds at most, 300 times a tenth of a second. A job that is still
        // pending then leaves its last state for the check below to report.
        for (int i = 0; i < 300; ++i) {
            state = JobState(strQueue.c_str(), job);
            if (state >= IPP_JOB_STOPPED)
                break;
            usleep(100000);
        }
        EXPECT_EQ(state, IPP_JOB_COMPLETED);
        return WaitForReceivedJob(before);
    }

    std::vector<std::string> m_queues;
};

TEST_F(FormQueueCupsTest, MakesAFormQueueThatPrintsReportsThroughLumo)
{
    // The paper is given by its PWG name, and its 210 x 297 mm must come back in the job's media
    // size in IPP's hundredths of a millimetre, as 21000x29700.
    const ToolResult made =
        Make("bolle", {"lumo-options-default=\"" + FORM_WORDS + "\"", "media-default=iso_a4_210x297mm"});
    ASSERT_EQ(made.nStatus, 0) << made.strOutput;
    EXPECT_NE(made.strOutput.find("coda bolle pronta: " + PrinterUri()), std::string::npos) << made.strOutput;
    const ToolResult state = RunTool({"lpstat", "-p", "bolle", "-a", "bolle"});
    EXPECT_NE(state.strOutput.find("enabled"), std::string::npos) << state.strOutput;
    EXPECT_NE(state.strOutput.find("bolle accepting requests"), std::string::npos) << state.strOutput;

    const std::optional<ReceivedJob> job = Print("bolle", std::string(LUMO_EXAMPLES) + "/bolla.txt");
    ASSERT_TRUE(job) << "the printer received no job";
    // The queue's paper reaches the printer.
    EXPECT_EQ(job->MediaSize(), "21000x29700");
    const std::string& pdf = job->strDocument;
    const std::string info = RunTool({"pdfinfo", pdf}).strOutput;
    // Drawn by Lumo with the queue's words, the form under each page; A4,
    // landscape turned onto the paper by CUPS's pdftopdf as IPP lays it.
    EXPECT_EQ(ReportField(info, "Producer"), "Lumo") << info;
    EXPECT_NE(ReportField(info, "Page size").find("(A4)"), std::string::npos) << info;
    const std::string images = RunTool({"pdfimages", "-list", pdf}).strOutput;
    EXPECT_NE(images.find("image"), std::string::npos) << images;
    const std::vector<PdfPage> pages = PdfPages(pdf);
    ASSERT_FALSE(pages.empty());
    // Points into pages, which must therefore outlive it. If the word occurs more than once, the
    // last one on the page is kept.
    const PdfWord* pFound = nullptr;
    for (const PdfWord& word : pages[0].words)
        if (word.text == "ACCOMPAGNAMENTO")
            pFound = &word;
    ASSERT_TRUE(pFound) << "the report's first line is not on the first page";
    // An upright word of 15 letters is much wider than tall, so a box taller than wide means the
    // text was turned by a quarter.
    EXPECT_GT(pFound->yMax - pFound->yMin, pFound->xMax - pFound->xMin) << "landscape: the line runs up the sheet";
}

TEST_F(FormQueueCupsTest, OffersThePrintersOwnSizesMarginsAndTrays)
{
    const ToolResult made = Make("bolle", {"InputSlot=Tray2"});
    ASSERT_EQ(made.nStatus, 0) << made.strOutput;
    const std::string ppd = ReadFile(SERVER_DIR + "/server/ppd/bolle.ppd");
    // Text through Lumo to the printer's PDF, its own lines kept; landscape as IPP's.
    EXPECT_NE(ppd.find("*cupsFilter2: \"application/vnd.lumo-cups-pdf application/pdf 0 -\""), std::string::npos)
        << ppd;
    // A cupsFilter2 line gives source type, destination type, cost and program, where "-" means
    // that no program has to run. CUPS adds up the costs to choose the cheapest chain.
    EXPECT_NE(ppd.find("*cupsFilter2: \"application/vnd.cups-pdf application/pdf 10 -\""), std::string::npos) << ppd;
    // The line breaks on both sides make this match the whole line, not a longer value that starts
    // the same way.
    EXPECT_NE(ppd.find("\n*LandscapeOrientation: Plus90\n"), std::string::npos) << ppd;
    EXPECT_EQ(ppd.find("lumotopdf"), std::string::npos) << ppd;
    // The simulator's sizes, and its margins (3.4 mm left, 5 mm right,
    // 6.35 mm top, 12.7 mm bottom) rather than the whole sheet.
    for (const char* size : {"A4", "Letter", "Legal"})
        EXPECT_NE(ppd.find(std::string("*PageSize ") + size), std::string::npos) << size << "\n" << ppd;
    // Left, bottom, right and top in points from the lower left corner. Left is 3.4 mm x 72 / 25.4
    // = 9.64 and bottom 12.7 mm = 36; right is 210 - 5 = 205 mm = 581.10, and top 297 - 6.35 =
    // 290.65 mm = 823.89.
    EXPECT_NE(ppd.find("*ImageableArea A4: \"9.637795275591 36 581.102362204724 823.889763779528\""),
              std::string::npos)
        << ppd;
    // Its trays, with the one given as the queue's default.
    EXPECT_NE(ppd.find("*InputSlot Tray1"), std::string::npos) << ppd;
    EXPECT_NE(ppd.find("*InputSlot Tray2"), std::string::npos) << ppd;
    EXPECT_NE(ppd.find("*DefaultInputSlot: Tray2"), std::string::npos) << ppd;
}

// One refused call. pszName becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct Refusal {
    const char* pszName;
    std::string strQueue;
    std::string strUri; // empty: the simulator's
    std::string strMessage; // the start of the message
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.pszName;
}

class FormQueueRefusalTest : public FormQueueCupsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(FormQueueRefusalTest, SaysWhyAndLeavesNoQueue)
{
    const Refusal& refusal = GetParam();
    const std::string uri = refusal.strUri.empty() ? PrinterUri() : refusal.strUri;
    m_queues.push_back(refusal.strQueue);
    const ToolResult refused = FormQueue({refusal.strQueue, uri, "lumo-options-default=\"" + FORM_WORDS + "\""});
    EXPECT_EQ(refused.nStatus, 1) << refused.strOutput;
    // rfind with position 0 can match only at the very start, so this is a prefix test: nothing
    // may be printed before the message.
    EXPECT_EQ(refused.strOutput.rfind("lumo-formqueue: " + refusal.strMessage, 0), 0u) << refused.strOutput;
    EXPECT_TRUE(refused.strOutput.find(uri) != std::string::npos ||
                refused.strOutput.find(refusal.strQueue) != std::string::npos)
        << refused.strOutput;
    EXPECT_FALSE(QueueExists(refusal.strQueue));
}

// The two cases with a bad name leave the URI empty and so use the working simulator, which leaves
// the queue's name as the cause. The last argument names the tests, as in
// SaysWhyAndLeavesNoQueue/NotIpp.
INSTANTIATE_TEST_SUITE_P(
    Refusals, FormQueueRefusalTest,
    ::testing::Values(Refusal{"NotIpp", "bolle", "socket://localhost:9100", "stampante non driverless: socket://"},
                      // Nothing listens on port 1.
                      Refusal{"Unreachable", "bolle", "ipp://localhost:1/ipp/print",
                              "stampante non raggiungibile: ipp://localhost:1/ipp/print: "},
                      Refusal{"NameWithBlank", "bolle nuove", "", "coda rifiutata da CUPS: bolle nuove per ipp://"},
                      Refusal{"NameWithHash", "bolle#2", "", "coda rifiutata da CUPS: bolle#2 per ipp://"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.pszName); });

// A printer that takes neither PDF nor PWG or Apple raster (what CUPS's
// driverless queues print) gets no form queue from the command.
TEST_F(FormQueueCupsTest, RefusesAPrinterWithoutADriverlessFormat)
{
    const FormatsOnlyPrinter other("image/jpeg,application/postscript");
    // Proves that the printer can be reached and replies, so that the refusal below comes from its
    // formats.
    ASSERT_TRUE(other.Answers());
    m_queues.push_back("bolle");
    const ToolResult refused = FormQueue({"bolle", other.Uri()});
    EXPECT_EQ(refused.nStatus, 1) << refused.strOutput;
    EXPECT_EQ(refused.strOutput.rfind(
                  "lumo-formqueue: la stampante non accetta né PDF né raster PWG o Apple: " + other.Uri() + ": accetta ",
                  0),
              0u)
        << refused.strOutput;
    EXPECT_NE(refused.strOutput.find("application/postscript"), std::string::npos) << refused.strOutput;
    EXPECT_FALSE(QueueExists("bolle"));
}

// What the command says holds what came from outside: the printer's
// answers and the words given. Valid UTF-8 stays as it is; control
// characters, C1 controls and bytes that are not UTF-8 are written out, so
// that none reaches the administrator's terminal.
TEST_F(FormQueueCupsTest, WritesOutTheControlsOfWhatComesFromOutside)
{
    // The literal is split after \x9B because a hex escape swallows every hex digit that follows,
    // here the 0. The bytes are an escape character, the C1 control U+009B in UTF-8, a lone E8
    // that is not valid UTF-8, and a valid è.
    const FormatsOnlyPrinter hostile("image/jpeg,image/x\x1B[2J\xC2\x9B" "0m\xE8,image/\xC3\xA8");
    // Only the connection is checked, since a reply holding such format names need not pass the
    // checks ipptool makes in Answers().
    ASSERT_TRUE(hostile.Listens());
    m_queues.push_back("bolle");
    const ToolResult refused = FormQueue({"bolle", hostile.Uri()});
    EXPECT_EQ(refused.nStatus, 1) << refused.strOutput;
    EXPECT_NE(refused.strOutput.find("image/x\\x1B[2J\\xC2\\x9B0m\\xE8, image/\xC3\xA8\n"), std::string::npos)
        << refused.strOutput;

    const ToolResult uri = FormQueue({"bolle", "socket://stampante\x1B]0;titolo\x07\xC2\x85/"});
    EXPECT_EQ(uri.nStatus, 1) << uri.strOutput;
    EXPECT_EQ(uri.strOutput.rfind("lumo-formqueue: stampante non driverless: "
                                  "socket://stampante\\x1B]0;titolo\\x07\\xC2\\x85/: ",
                                  0),
              0u)
        << uri.strOutput;
    // 9B alone is a UTF-8 continuation byte with no lead byte, so it must come out as the four
    // characters \x9B. The argument has no equals sign, which brings it into the error message.
    const ToolResult word = FormQueue({"bolle", PrinterUri(), "\x9B" "2J"});
    EXPECT_EQ(word.nStatus, 1) << word.strOutput;
    EXPECT_EQ(word.strOutput.rfind("lumo-formqueue: impostazione che non è NOME=VALORE: \\x9B2J\nuso: ", 0), 0u)
        << word.strOutput;
    // The cast is needed where char is signed: the bytes of è would be negative and fail the
    // comparison with 0x20.
    for (const ToolResult* result : {&refused, &uri, &word})
        for (const char ch : result->strOutput)
            EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << result->strOutput;
    EXPECT_FALSE(QueueExists("bolle"));
}

TEST_F(FormQueueCupsTest, NeverTouchesAQueueThatExists)
{
    // q1 belongs to the suite and is deliberately not put into m_queues, because TearDown would
    // delete it.
    const ToolResult refused = FormQueue({"q1", PrinterUri()});
    EXPECT_EQ(refused.nStatus, 1) << refused.strOutput;
    EXPECT_EQ(refused.strOutput.rfind("lumo-formqueue: coda già esistente: q1", 0), 0u) << refused.strOutput;
    const ToolResult device = RunTool({"lpstat", "-v", "q1"});
    EXPECT_NE(device.strOutput.find(SERVER_DIR + "/q1.prn"), std::string::npos) << device.strOutput;
}

// A server without Lumo's filter and MIME types: the queue that could not
// print through Lumo is taken away.
TEST_F(FormQueueCupsTest, TakesTheQueueAwayWhenTheServerLacksTheFilter)
{
    CSecondServer second;
    ASSERT_EQ(second.Start().nStatus, 0) << second.Start().strOutput;
    // env changes CUPS_SERVER for this one command, while the test process stays on the suite's
    // server. The printer is the suite's simulator, so only the server differs from the calls that
    // succeed.
    const ToolResult refused =
        RunTool({"env", "CUPS_SERVER=" + second.Socket(), LUMO_FORMQUEUE, "bolle", PrinterUri()});
    EXPECT_EQ(refused.nStatus, 1) << refused.strOutput;
    EXPECT_EQ(refused.strOutput.rfind("lumo-formqueue: filtro di Lumo assente sul server CUPS: bolle", 0), 0u)
        << refused.strOutput;
    EXPECT_NE(refused.strOutput.find("lumotopdf"), std::string::npos) << refused.strOutput;
    EXPECT_NE(refused.strOutput.find("(la coda bolle è stata tolta)"), std::string::npos) << refused.strOutput;
    // Asks the second server by its socket; QueueExists would look on the suite's server, where
    // the queue was never to be made.
    const ToolResult left = RunTool({"lpstat", "-h", second.Socket(), "-v", "bolle"});
    EXPECT_NE(left.nStatus, 0) << left.strOutput;
}

TEST_F(FormQueueCupsTest, ExplainsHowItIsUsed)
{
    const ToolResult help = FormQueue({"--help"});
    EXPECT_EQ(help.nStatus, 0);
    EXPECT_EQ(help.strOutput.rfind("uso: lumo-formqueue CODA URI-DELLA-STAMPANTE", 0), 0u) << help.strOutput;
    // The wrong calls are no arguments, no URI, a setting without an equals sign and an unknown
    // option. The first element spells out its type so that the compiler can deduce the list's.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{}, {"bolle"}, {"bolle", PrinterUri(), "senza-uguale"}, {"-x", "bolle"}}) {
        const ToolResult refused = FormQueue(wrong);
        EXPECT_EQ(refused.nStatus, 1) << refused.strOutput;
        EXPECT_NE(refused.strOutput.find("uso: lumo-formqueue"), std::string::npos) << refused.strOutput;
    }
    EXPECT_FALSE(QueueExists("bolle"));
}

} // namespace
