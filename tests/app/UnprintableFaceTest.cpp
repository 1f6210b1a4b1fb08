// A face that fontconfig finds but a PDF cannot hold (bitmaps alone, as in
// Debian's Terminus OTB) gives way to a monospaced face that it can hold,
// in the whole job; with no such face on the machine the job fails with a
// message. The text is never dropped in silence. Each run has a fontconfig
// of its own that knows only the fonts the case gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PdfReadBack.h"
#include "TestSupport.h"

namespace {

const std::string TERMINUS = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
const std::string DEJAVU_MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// A fontconfig configuration that knows only these font files.
std::string PrivateFontconfig(const TempDir& dir, const std::vector<std::string>& fonts)
{
    const std::string folder = dir.Path() + "/fonts";
    std::filesystem::create_directories(folder);
    for (const std::string& font : fonts)
        std::filesystem::copy_file(font, folder + "/" + std::filesystem::path(font).filename().string());
    return dir.Write("fonts.conf", "<?xml version=\"1.0\"?>\n"
                                   "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                   "<fontconfig>\n"
                                   "  <dir>" + folder + "</dir>\n"
                                   "  <cachedir>" + dir.Path() + "/fontcache</cachedir>\n"
                                   "</fontconfig>\n");
}

TEST(UnprintableFaceTest, BitmapOnlyFaceGivesWayOrFailsTheJob)
{
    for (const std::string& font : {TERMINUS, DEJAVU_MONO})
        if (!std::filesystem::exists(font))
            GTEST_SKIP() << font << " is not installed (scripts/setup.sh installs it)";
    struct Case {
        const char* pszWhat;
        std::vector<std::string> fonts;
        bool bPrints;
    };
    const Case cases[] = {
        {"a monospaced face with outlines beside it", {TERMINUS, DEJAVU_MONO}, true},
        {"no other face", {TERMINUS}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        TempDir dir;
        dir.Write("bolla.txt", "BOLLA N. 7\r\nCarta continua\r\n");
        const std::string config = PrivateFontconfig(dir, c.fonts);
        // Terminus is a face word like any other: the face the user asks for.
        const ProgramResult result = RunProgram({LUMO_PROGRAM, "/p", "bolla.txt", "1", "P", "Terminus", "n", "n", "10"},
                                                dir.Path(), {"FONTCONFIG_FILE=" + config});
        const std::string pdf = dir.Path() + "/bolla.txt.pdf";
        if (c.bPrints) {
            EXPECT_EQ(result.nStatus, 0) << result.strError;
            const std::string fonts = CommandOutput("pdffonts '" + pdf + "'");
            EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
            EXPECT_EQ(fonts.find("Terminus"), std::string::npos) << fonts;
            const std::string text = CommandOutput("pdftotext '" + pdf + "' -");
            EXPECT_NE(text.find("BOLLA N. 7"), std::string::npos) << text;
            EXPECT_NE(text.find("Carta continua"), std::string::npos) << text;
        } else {
            EXPECT_EQ(result.nStatus, 1) << result.strError;
            EXPECT_NE(result.strError.find("Lumo: The font Terminus (" + dir.Path() +
                                           "/fonts/terminus-normal.otb) cannot be put into the PDF: it has no "
                                           "TrueType or CFF outlines"),
                      std::string::npos)
                << result.strError;
            EXPECT_FALSE(std::filesystem::exists(pdf));
        }
    }
}

} // namespace
