// What reading a text costs: every page forward, then back to the first, as
// the preview does. Dense texts (many form feeds, short pages, TABs and
// backspaces) are the worst case for per-page costs; a plain report is the
// usual case.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/system/CFile.h"
#include "view/CartaView.h"

namespace {

std::string DenseText(size_t size)
{
    std::mt19937 rng(9);
    static const char controls[] = {'\r', '\n', '\f', '\f', '\r', '\n', '_', ' ', '\t', '\b'};
    std::string text(size, 'A');
    for (char& c : text)
        c = (rng() % 4 == 0) ? controls[rng() % sizeof controls] : static_cast<char>('A' + rng() % 26);
    return text;
}

std::string ReportText(size_t size)
{
    std::string text;
    for (int line = 0; text.size() < size; ++line) {
        text += std::string(80, static_cast<char>('A' + line % 26));
        text += (line % 60 == 59) ? "\r\n\f" : "\r\n";
    }
    return text;
}

void ReadAllPages(benchmark::State& state, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "lumo-reader-bench.txt";
    std::ofstream(path, std::ios::binary) << text;
    CCartaView view;
    view.m_fileText.Open(path.c_str(), CFile::modeRead);
    view.TrimTextTail();
    int64_t pages = 0;
    for (auto _ : state) {
        view.m_nPagePos = 0;
        view.m_nPage = 0;
        view.m_fileText.Seek(0, CFile::begin);
        while (view.ReadPage(TRUE))
            ++pages;
        while (view.m_nPage > 1) {
            view.ReadPage(FALSE);
            ++pages;
        }
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    std::filesystem::remove(path);
}

void Dense40K(benchmark::State& state) { ReadAllPages(state, DenseText(40000)); }
void Report1M(benchmark::State& state) { ReadAllPages(state, ReportText(1 << 20)); }

// What the check of a whole text for UTF-8 costs when a job opens it: a
// plain report (ASCII to its end, the worst case) and one with an accented
// letter on every line.
void CheckEncoding(benchmark::State& state, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "lumo-encoding-bench.txt";
    std::ofstream(path, std::ios::binary) << text;
    CCartaView view;
    view.m_fileText.Open(path.c_str(), CFile::modeRead);
    view.TrimTextTail();
    for (auto _ : state)
        view.ScanTextEncoding();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    std::filesystem::remove(path);
}

void Encoding64M(benchmark::State& state) { CheckEncoding(state, ReportText(64 << 20)); }
void EncodingUtf8_64M(benchmark::State& state)
{
    std::string text = ReportText(64 << 20);
    for (size_t at = 40; at + 1 < text.size(); at += 82)
        text.replace(at, 2, "\xC3\xA0");
    CheckEncoding(state, text);
}

// The preview's End on a long report: every page before the last passed
// over (their starts and notes), the last one read, the text's encoding
// checked as a job leaves it. 64 MiB is about 11000 pages; the sheet holds
// 80 columns, so every line is measured.
void SkipToEnd64M(benchmark::State& state)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "lumo-skip-bench.txt";
    std::ofstream(path, std::ios::binary) << ReportText(64 << 20);
    CCartaView view;
    view.m_fileText.Open(path.c_str(), CFile::modeRead);
    view.TrimTextTail();
    view.SetPaperFit(CCartaView::MAX_LINES, 80);
    for (auto _ : state) {
        view.m_nPagePos = 0;
        view.m_nPage = 0;
        view.m_fileText.Seek(0, CFile::begin);
        view.ResetJobNotes();
        view.DeferTextEncoding();
        benchmark::DoNotOptimize(view.GoToPage(0xFFFFFFFFu));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (64 << 20));
    std::filesystem::remove(path);
}

// The automatic pitch's measure of the whole text as it prints, beside the
// least any pass over the file costs (its blocks read and their line feeds
// counted, as wc -l does): the scan's cost is the ratio of the two. A plain
// report, and one in the field's shapes (TAB-separated columns, nroff bold
// and underline, accented letters in UTF-8).
std::string FieldText(size_t size)
{
    std::string text;
    for (int line = 0; text.size() < size; ++line) {
        text += "N\bNA\bAM\bME\bE\t_\bc_\bi_\bt_\bt\xC3\xA0\t";
        for (int field = 0; field < 8; ++field)
            text += std::to_string(line * 8 + field) + "\t";
        text += (line % 60 == 59) ? "\n\f" : "\n";
    }
    return text;
}

std::filesystem::path ScanFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void ScanWidest(benchmark::State& state, const std::string& text)
{
    const std::filesystem::path path = ScanFile("lumo-scan-bench.txt", text);
    CCartaView view;
    view.m_fileText.Open(path.c_str(), CFile::modeRead);
    view.TrimTextTail();
    for (auto _ : state) {
        view.m_nMaxColumns = 0;
        view.DeferTextEncoding();
        view.ScanLongestLine();
    }
    state.counters["columns"] = view.m_nMaxColumns;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    std::filesystem::remove(path);
}

void ReadLines(benchmark::State& state, const std::string& text)
{
    const std::filesystem::path path = ScanFile("lumo-read-bench.txt", text);
    std::vector<char> block(CCartaView::SCAN_READ);
    int64_t lines = 0;
    for (auto _ : state) {
        CFile file;
        file.Open(path.c_str(), CFile::modeRead);
        lines = 0;
        while (const UINT n = file.Read(block.data(), CCartaView::SCAN_READ))
            for (const char* p = block.data(); (p = static_cast<const char*>(std::memchr(p, '\n', block.data() + n - p)));
                 ++p)
                ++lines;
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    std::filesystem::remove(path);
}

void ScanReport100M(benchmark::State& state) { ScanWidest(state, ReportText(100 << 20)); }
void ReadReport100M(benchmark::State& state) { ReadLines(state, ReportText(100 << 20)); }
void ScanField100M(benchmark::State& state) { ScanWidest(state, FieldText(100 << 20)); }
void ReadField100M(benchmark::State& state) { ReadLines(state, FieldText(100 << 20)); }

} // namespace

BENCHMARK(ScanReport100M)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadReport100M)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanField100M)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadField100M)->Unit(benchmark::kMillisecond);
BENCHMARK(SkipToEnd64M)->Unit(benchmark::kMillisecond);
BENCHMARK(Dense40K)->Unit(benchmark::kMillisecond);
BENCHMARK(Report1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Encoding64M)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodingUtf8_64M)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
