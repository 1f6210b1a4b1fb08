// A print server's job options turned into lumo's option words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FilterJob.h"
#include "platform/spool/PaperSizes.h"

namespace {

TEST(FilterOptionsTest, WordsComeFromLumoOptionsAndTheStandardOptions)
{
    using Words = std::vector<std::string>;
    struct Case {
        const char* pszCopies;
        const char* pszOptions;
        Words words;
        short nPaper; // 0: none asked for
        bool bCopiesAfter = false; // the job's copies are made after the filter
    };
    const Case cases[] = {
        {"1", "", {}, 0},
        {"1", "lumo-options=\"1 L couriernew b n 1006 bolla.bmp 0 0 2100 2970\"",
         {"1", "L", "couriernew", "b", "n", "1006", "bolla.bmp", "0", "0", "2100", "2970"}, 0},
        {"1", "lumo-options='2  P\tcourier'", {"2", "P", "courier"}, 0},
        {"1", "lumo-options=1,L,couriernew,b,n,1006", {"1", "L", "couriernew", "b", "n", "1006"}, 0},
        // The job's copies replace the copies word when more than one, and
        // are made after the filter; the word's are made by it.
        {"3", "lumo-options=\"1 L couriernew\"", {"3", "L", "couriernew"}, 0, true},
        {"3", "", {"3"}, 0, true},
        {"1", "lumo-options=\"4 L\"", {"4", "L"}, 0},
        {"99999", "", {"99999"}, 0, true}, // held to the server's limit as the word is
        {"x", "lumo-options=\"2 L\"", {"2", "L"}, 0},
        {"0", "lumo-options=\"2 L\"", {"2", "L"}, 0},
        // Orientation: landscape, orientation-requested (which wins).
        {"1", "landscape", {"1", "L"}, 0},
        {"1", "landscape=false lumo-options=\"1 P\"", {"1", "P"}, 0},
        {"1", "lumo-options=\"2 P couriernew\" landscape", {"2", "L", "couriernew"}, 0},
        {"1", "orientation-requested=5", {"1", "L"}, 0},
        {"1", "lumo-options=\"1 L\" orientation-requested=3", {"1", "P"}, 0},
        {"1", "landscape orientation-requested=6", {"1", "P"}, 0},
        {"1", "orientation-requested=7", {}, 0},
        {"2", "orientation-requested=4", {"2", "L"}, 0, true},
        // Paper.
        {"1", "media=Letter", {}, DMPAPER_LETTER},
        {"1", "media=iso_a3_297x420mm,Tray1", {}, DMPAPER_A3},
        {"1", "PageSize=Legal media=A4", {}, DMPAPER_LEGAL},
        {"1", "media=Custom.10x10cm", {}, 0},
        // Other options of the job are not words.
        {"1", "job-sheets=none number-up=2 lumo-options=\"1\"", {"1"}, 0},
    };
    for (const Case& c : cases) {
        const FILTEROPTIONS options = ReadFilterOptions(c.pszCopies, c.pszOptions);
        EXPECT_EQ(options.words, c.words) << c.pszCopies << " / " << c.pszOptions;
        EXPECT_EQ(options.pPaper ? options.pPaper->nPaper : 0, c.nPaper) << c.pszOptions;
        EXPECT_EQ(options.bCopiesAfter, c.bCopiesAfter) << c.pszCopies << " / " << c.pszOptions;
    }
    EXPECT_TRUE(ReadFilterOptions(nullptr, nullptr).words.empty());
}

} // namespace
