// What the PDF writer costs per page, with nothing else in the way: glyph
// ids are looked up once, the bytes go nowhere but a counter.
//   lumo_pdfwriter_bench [benchmark options]
//   lumo_pdfwriter_bench --report=REPORT [--out=FILE.pdf]
//   lumo_pdfwriter_bench --blank=PAGES [--copies=COPIES] [--out=FILE.pdf]
// The second form writes a line-printer report (CR LF lines, CR for
// overstrike, form feeds) the way the printer draws it, one run per line,
// and prints pages, time and bytes. The third writes a report of form feeds
// (blank pages) with its copies made in the PDF, and prints time, bytes and
// the peak memory of the process; the writer's bounds on pages and copies
// show there (bench/bounds.sh runs it up to them).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <array>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <memory>
#include <random>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/spool/JobSink.h"
#include "platform/pdf/PdfWriter.h"

namespace {

class CountingSink : public CJobSink {
public:
    explicit CountingSink(FILE* pFile = nullptr) : m_pFile(pFile) {}
    BOOL Write(const void* pData, size_t nBytes) override
    {
        nBytes_ += nBytes;
        return !m_pFile || std::fwrite(pData, 1, nBytes, m_pFile) == nBytes;
    }
    BOOL Finish() override { return TRUE; }
    void Abort() override {}
    size_t nBytes_ = 0;

private:
    FILE* m_pFile;
};

std::string FontFile(const char* pattern, const char* fallback)
{
    std::string file;
    if (FILE* pipe = popen((std::string("fc-match -f '%{file}' '") + pattern + "'").c_str(), "r")) {
        char buf[1024];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
            file.append(buf, n);
        pclose(pipe);
    }
    return file.empty() ? fallback : file;
}

// The printer's setup: a regular and a bold face, glyphs of the 8-bit
// characters looked up once.
struct Setup {
    CountingSink sink;
    CPdfWriter writer{sink};
    int nRegular = -1, nBold = -1;
    std::array<WORD, 256> regular{}, bold{};
    double size = 0, scale = 100, boldScale = 100;

    Setup(double cell, double size_, FILE* pFile = nullptr) : sink(pFile), size(size_)
    {
        writer.Begin({"bench"});
        nRegular = writer.AddFont(FontFile("Courier New", "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"), 0);
        nBold = writer.AddFont(FontFile("Courier New:bold", "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf"), 0);
        for (int ch = 0; ch < 256; ++ch) {
            regular[static_cast<size_t>(ch)] = static_cast<WORD>(writer.GlyphIndex(nRegular, static_cast<char32_t>(ch)));
            bold[static_cast<size_t>(ch)] = static_cast<WORD>(writer.GlyphIndex(nBold, static_cast<char32_t>(ch)));
        }
        scale = 100 * cell / (writer.GlyphAdvance(nRegular, regular['M']) / 1000 * size);
        boldScale = 100 * cell / (writer.GlyphAdvance(nBold, bold['M']) / 1000 * size);
    }
    BOOL Ready() const { return nRegular >= 0 && nBold >= 0; }
};

// 100 lines of 132 columns at 17 cpi on landscape A4, a third of them
// underlined over 40 columns.
void FullPage(benchmark::State& state)
{
    const double cell = 72.0 / 17, line = 72.0 / 12 * 0.8;
    Setup setup(cell, line * 0.9);
    if (!setup.Ready()) {
        state.SkipWithError("no Courier New");
        return;
    }
    std::vector<std::vector<PDFGLYPH>> lines(100, std::vector<PDFGLYPH>(132));
    for (int l = 0; l < 100; ++l)
        for (int c = 0; c < 132; ++c) {
            const char ch = (c % 11 == 10) ? ' ' : static_cast<char>('A' + (l + c) % 26);
            lines[static_cast<size_t>(l)][static_cast<size_t>(c)] = {setup.regular[static_cast<BYTE>(ch)], static_cast<char32_t>(ch)};
        }
    for (auto _ : state) {
        setup.writer.BeginPage(841.89, 595.276);
        for (int l = 0; l < 100; ++l) {
            const double baseline = 20 + line * (l + 1);
            setup.writer.ShowGlyphs(setup.nRegular, setup.size, setup.scale, 20, baseline, lines[static_cast<size_t>(l)].data(), 132, 0);
            if (l % 3 == 0)
                setup.writer.FillRect(20, baseline + 1.25, 40 * cell, 0.5, 0);
        }
        setup.writer.EndPage();
    }
    state.counters["bytes_per_page"] = static_cast<double>(setup.sink.nBytes_) / static_cast<double>(state.iterations());
    setup.writer.End();
}
BENCHMARK(FullPage)->Unit(benchmark::kMicrosecond);

// The same page filled the way a report is: a line number, words of a
// small vocabulary and an amount (real text compresses less than a
// repeated alphabet). A few such pages are made beforehand and written in turn.
void FullReportPage(benchmark::State& state)
{
    const double cell = 72.0 / 17, line = 72.0 / 12 * 0.8;
    Setup setup(cell, line * 0.9);
    if (!setup.Ready()) {
        state.SkipWithError("no Courier New");
        return;
    }
    static const char* const words[] = {"FATTURA", "BOLLA",    "ARTICOLO", "QUANTITA", "PREZZO",
                                        "TOTALE",  "IVA",      "CLIENTE",  "CONSEGNA", "MAGAZZINO"};
    std::mt19937 random(7);
    constexpr int kPages = 8;
    std::vector<std::vector<PDFGLYPH>> lines;
    for (int l = 0; l < kPages * 100; ++l) {
        std::string text = std::to_string(10000 + l);
        while (text.size() < 112)
            text += std::string(" ") + words[random() % 10];
        text.resize(112);
        const std::string amount = std::to_string(random() % 100000000);
        text += std::string(20 - amount.size(), ' ') + amount;
        std::vector<PDFGLYPH> run;
        for (char ch : text)
            run.push_back({setup.regular[static_cast<BYTE>(ch)], static_cast<char32_t>(static_cast<BYTE>(ch))});
        lines.push_back(std::move(run));
    }
    int nPage = 0;
    for (auto _ : state) {
        setup.writer.BeginPage(841.89, 595.276);
        for (int l = 0; l < 100; ++l) {
            const std::vector<PDFGLYPH>& run = lines[static_cast<size_t>(nPage * 100 + l)];
            const double baseline = 20 + line * (l + 1);
            setup.writer.ShowGlyphs(setup.nRegular, setup.size, setup.scale, 20, baseline, run.data(), run.size(), 0);
            if (l % 3 == 0)
                setup.writer.FillRect(20, baseline + 1.25, 40 * cell, 0.5, 0);
        }
        setup.writer.EndPage();
        nPage = (nPage + 1) % kPages;
    }
    state.counters["bytes_per_page"] = static_cast<double>(setup.sink.nBytes_) / static_cast<double>(state.iterations());
    setup.writer.End();
}
BENCHMARK(FullReportPage)->Unit(benchmark::kMicrosecond);

// Draws a report the way the printer does: one run per line, overstruck
// text in the bold face, overstruck underscores as a stroke.
struct ReportResult {
    int nPages = 0;
    double ms = 0;    // wall time
    double cpuMs = 0; // processor time
    size_t nBytes = 0;
    BOOL bOk = FALSE;
};

ReportResult WriteReport(std::istream& in, FILE* pFile)
{
    const double cell = 72.0 / 12, line = 72.0 / 8;
    Setup setup(cell, line * 0.95, pFile);
    ReportResult result;
    if (!setup.Ready())
        return result;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    std::vector<PDFGLYPH> run;
    int nLine = 0;
    BOOL bInPage = FALSE;
    BOOL bFull = FALSE; // the last page ended at 100 lines: a form feed right after it is that page's
    // Read a line at a time, so that memory says what the writer holds.
    std::string text;
    while (std::getline(in, text)) {
        if (!in.eof())
            text += '\n';
        size_t pos = 0;
        while (pos < text.size()) {
            if (text[pos] == '\f' && bFull) {
                bFull = FALSE;
                ++pos;
                continue;
            }
            if (!bInPage) {
                setup.writer.BeginPage(595.276, 841.89);
                bInPage = TRUE;
                bFull = FALSE;
                nLine = 0;
                ++result.nPages;
            }
            if (text[pos] == '\f') {
                setup.writer.EndPage();
                bInPage = FALSE;
                ++pos;
                continue;
            }
            size_t end = text.find_first_of("\n\f", pos);
            if (end == std::string::npos)
                end = text.size();
            std::string body = text.substr(pos, end - pos);
            pos = end < text.size() && text[end] == '\n' ? end + 1 : end;
            if (!body.empty() && body.back() == '\r')
                body.pop_back();
            // Overstrikes after CR: the same text again is bold, underscores underline.
            std::string first = body.substr(0, body.find('\r'));
            BOOL bBold = FALSE;
            size_t nUnderline = 0;
            for (size_t cr = body.find('\r'); cr != std::string::npos;) {
                const size_t next = body.find('\r', cr + 1);
                const std::string over = body.substr(cr + 1, next == std::string::npos ? next : next - cr - 1);
                if (over == first)
                    bBold = TRUE;
                else if (over.find_first_not_of('_') == std::string::npos)
                    nUnderline = over.size();
                cr = next;
            }
            const double baseline = 36 + line * (nLine + 1);
            run.clear();
            for (char ch : first)
                run.push_back({(bBold ? setup.bold : setup.regular)[static_cast<BYTE>(ch)], static_cast<char32_t>(static_cast<BYTE>(ch))});
            if (!run.empty())
                setup.writer.ShowGlyphs(bBold ? setup.nBold : setup.nRegular, setup.size, bBold ? setup.boldScale : setup.scale,
                                        18, baseline, run.data(), run.size(), 0);
            if (nUnderline)
                setup.writer.FillRect(18, baseline + 1.25, cell * static_cast<double>(nUnderline), 0.5, 0);
            if (++nLine == 100) {
                setup.writer.EndPage();
                bInPage = FALSE;
                bFull = TRUE;
            }
        }
    }
    if (bInPage)
        setup.writer.EndPage();
    result.bOk = setup.writer.End();
    result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    result.cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    result.nBytes = setup.sink.nBytes_;
    return result;
}

// nPages blank pages with nCopies, as a report of form feeds prints; a page
// the writer refuses ends the report there, as it ends a job.
int WriteBlank(long nPages, long nCopies, FILE* pFile)
{
    CountingSink sink(pFile);
    CPdfWriter writer(sink);
    const auto start = std::chrono::steady_clock::now();
    writer.SetCopies(static_cast<int>(nCopies));
    writer.Begin({"bench"});
    long nWritten = 0;
    while (nWritten < nPages && writer.BeginPage(595.276, 841.89) && writer.EndPage())
        ++nWritten;
    const BOOL bOk = writer.End();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld pages x %ld copies: %ld pages ended, %.1f ms, %zu bytes, peak %ld KiB%s\n", nPages, nCopies,
                nWritten, ms, sink.nBytes_, usage.ru_maxrss, bOk ? "" : " FAILED");
    return bOk ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string report, out;
    long nBlank = 0, nCopies = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--report=", 9) == 0)
            report = argv[i] + 9;
        else if (std::strncmp(argv[i], "--out=", 6) == 0)
            out = argv[i] + 6;
        else if (std::strncmp(argv[i], "--blank=", 8) == 0)
            nBlank = std::strtol(argv[i] + 8, nullptr, 10);
        else if (std::strncmp(argv[i], "--copies=", 9) == 0)
            nCopies = std::strtol(argv[i] + 9, nullptr, 10);
    }
    using File = std::unique_ptr<FILE, int (*)(FILE*)>;
    auto open = [&out] { return File(out.empty() ? nullptr : std::fopen(out.c_str(), "wb"), std::fclose); };
    if (nBlank > 0)
        return WriteBlank(nBlank, nCopies, open().get());
    if (!report.empty()) {
        std::ifstream in(report, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", report.c_str());
            return 2;
        }
        const File file = open();
        const ReportResult r = WriteReport(in, file.get());
        const double nPages = r.nPages ? r.nPages : 1;
        std::printf("%s: %d pages, %.1f ms wall (%.3f ms/page), %.1f ms processor (%.3f ms/page), %zu bytes (%.0f bytes/page)%s\n",
                    report.c_str(), r.nPages, r.ms, r.ms / nPages, r.cpuMs, r.cpuMs / nPages, r.nBytes,
                    static_cast<double>(r.nBytes) / nPages, r.bOk ? "" : " FAILED");
        return r.bOk ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
