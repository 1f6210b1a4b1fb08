// What reading a text costs: every page forward, then back to the first, as
// the preview does. Dense texts (many form feeds, short pages) are the worst
// case for per-page costs; a plain report is the usual case.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/system/CFile.h"
#include "view/CartaView.h"

namespace {

std::string DenseText(size_t size)
{
    std::mt19937 rng(9);
    static const char controls[] = {'\r', '\n', '\f', '\f', '\r', '\n', '_', ' '};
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

} // namespace

BENCHMARK(SkipToEnd64M)->Unit(benchmark::kMillisecond);
BENCHMARK(Dense40K)->Unit(benchmark::kMillisecond);
BENCHMARK(Report1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Encoding64M)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodingUtf8_64M)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
