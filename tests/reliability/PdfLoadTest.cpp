// Many runs of lumo at once on the same text into "Lumo PDF": each writes a
// temporary file of its own and renames it in whole, so the last one renamed
// wins and the PDF left is one run's whole PDF, never a mix of several.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FaultSupport.h"
#include "TestSupport.h"

namespace {

constexpr int RUNS = 50;

TEST(PdfLoadTest, FiftyRunsAtOnceLeaveOneWholePdf)
{
    TempDir dir;
    dir.Write("rapporto.txt", MarkedReport("CARICO", 3));
    // Each run its own pitch: no two PDFs are alike, so a mix of two would
    // not read as either.
    std::vector<std::unique_ptr<RunningProgram>> runs;
    for (int i = 0; i < RUNS; ++i)
        runs.push_back(std::make_unique<RunningProgram>(
            std::vector<std::string>{LUMO_PROGRAM, "/p", "rapporto.txt", "1", "P", "couriernew", "n", "n",
                                     std::to_string(6 + i)},
            dir.Path()));
    for (auto& run : runs) {
        const ProgramResult result = run->Wait(300);
        EXPECT_EQ(result.nStatus, 0) << result.strError;
    }
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"rapporto.txt", "rapporto.txt.pdf"}));
    const std::string pdf = dir.Path() + "/rapporto.txt.pdf";
    EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' > /dev/null 2>&1").c_str()), 0)
        << CommandOutput("qpdf --check '" + pdf + "' 2>&1");
    EXPECT_EQ(PdfPageCount(pdf), 3);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("CARICO PAGINA 1 RIGA 1"), std::string::npos) << text;
    EXPECT_NE(text.find("CARICO PAGINA 3 RIGA 3"), std::string::npos) << text;
}

} // namespace
