// What a full page costs to paint into the built-in PDF printer: 100 lines
// of 132 columns, a third of them overstruck, at 17 characters per inch.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/drawing/CDC.h"
#include "platform/framework/CPrintInfo.h"
#include "platform/pdf/PdfDevice.h"
#include "platform/spool/PrinterNames.h"
#include "view/CartaView.h"

namespace {

std::string PageText()
{
    std::string text;
    for (int line = 0; line < 100; ++line) {
        std::string row;
        for (int col = 0; col < 132; ++col)
            row += (col % 11 == 10) ? ' ' : static_cast<char>('A' + (line + col) % 26);
        text += row;
        if (line % 3 == 0)
            text += "\r" + std::string(40, '_'); // underline the first 40 columns
        text += "\r\n";
    }
    return text;
}

void PaintPage(benchmark::State& state)
{
    // Printer contexts are PDF devices, as the program's start makes them.
    AfxUsePdfDevices();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumo-bench";
    std::filesystem::create_directories(dir);
    const std::string text = (dir / "page.txt").string();
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // the view opens it. Binary mode keeps each CR and LF as built.
    std::ofstream(text, std::ios::binary) << PageText();
    const std::string pdf = text + ".pdf";

    CCartaView view;
    view.m_nPitch = 17;
    view.m_nOrientation = 2;
    view.m_fileText.Open(text.c_str(), CFile::modeRead);
    view.TrimTextTail();
    DEVMODEA dm{};
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmPaperSize = 9;
    // Only members flagged here count as set in a DEVMODE.
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE;

    // Creating the context, starting the job and ending it are timed along with the painting.
    for (auto _ : state) {
        // The counters and the file position carry over between iterations, so they are reset for
        // each job.
        view.m_nPagePos = 0;
        view.m_nPage = 0;
        view.m_fileText.Seek(0, CFile::begin);
        CDC dc;
        if (!dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, &dm)) {
            state.SkipWithError("no Lumo PDF printer");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        DOCINFOA di{sizeof(DOCINFOA), "page.txt", pdf.c_str(), nullptr, 0};
        dc.StartDoc(&di);
        CPrintInfo info;
        dc.StartPage();
        view.OnPrint(&dc, &info);
        dc.EndPage();
        dc.EndDoc();
    }
    // Measured after the last EndDoc, since each job names this same path.
    state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(pdf));
    std::filesystem::remove_all(dir);
}

BENCHMARK(PaintPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
