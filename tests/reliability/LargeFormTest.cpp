// Forms as large as a page gets, printed as users print them: with `lumo /pt`
// into "Lumo PDF" and through the filter lumotopdf. A form whose image is
// compressed in many pieces reads back pixel for pixel; sparse gigabyte
// files in the forms folder are refused, or drawn, from their headers, in
// little memory and at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "FaultSupport.h"
#include "TestSupport.h"

namespace {

// The most a run may hold for a form whose pixels it never reads.
constexpr long MAX_SPARSE_RSS_KB = 256 * 1024;

void Put(std::string& s, std::uint32_t n, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        s += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// The 54 bytes before a picture without colour table, or with one of
// nColors entries after them.
std::string Headers(std::int32_t width, std::int32_t height, int nBits, std::uint64_t nImage, int nColors = 0,
                    std::uint32_t nGap = 0)
{
    const std::uint32_t offBits = 54 + 4 * static_cast<std::uint32_t>(nColors) + nGap;
    std::string s = "BM";
    Put(s, static_cast<std::uint32_t>(offBits + nImage), 4);
    Put(s, 0, 4);
    Put(s, offBits, 4);
    Put(s, 40, 4);
    Put(s, static_cast<std::uint32_t>(width), 4);
    Put(s, static_cast<std::uint32_t>(height), 4);
    Put(s, 1, 2);
    Put(s, static_cast<std::uint32_t>(nBits), 2);
    Put(s, 0, 4); // BI_RGB
    Put(s, 0, 4);
    Put(s, 23622, 4); // 600 dpi
    Put(s, 23622, 4);
    Put(s, static_cast<std::uint32_t>(nColors), 4);
    Put(s, 0, 4);
    return s;
}

// A form of noise, which compresses to about its own size, and the RGB
// rows, top first, that it must read back as.
struct Form {
    std::string bytes;
    std::string rgb;
};

Form NoiseForm(int width, int height, int nBits)
{
    std::mt19937 rng(static_cast<unsigned>(width * 31 + nBits));
    const size_t nStride = (static_cast<size_t>(width) * nBits + 31) / 32 * 4;
    const int nColors = nBits == 8 ? 256 : 0;
    Form form;
    form.bytes = Headers(width, height, nBits, nStride * height, nColors);
    std::vector<std::string> palette;
    for (int i = 0; i < nColors; ++i) {
        const std::uint32_t bgr = rng() & 0xFFFFFF;
        Put(form.bytes, bgr, 4);
        palette.push_back({static_cast<char>(bgr >> 16), static_cast<char>(bgr >> 8), static_cast<char>(bgr)});
    }
    std::vector<std::string> rows; // bottom row first, as stored
    for (int y = 0; y < height; ++y) {
        std::string stored(nStride, '\0');
        std::string rgb;
        for (int x = 0; x < width; ++x) {
            if (nBits == 8) {
                const auto index = static_cast<unsigned char>(rng());
                stored[static_cast<size_t>(x)] = static_cast<char>(index);
                rgb += palette[index];
            } else {
                const std::uint32_t bgr = rng() & 0xFFFFFF;
                for (int c = 0; c < 3; ++c)
                    stored[3 * static_cast<size_t>(x) + c] = static_cast<char>(bgr >> (8 * c));
                rgb += {static_cast<char>(bgr >> 16), static_cast<char>(bgr >> 8), static_cast<char>(bgr)};
            }
        }
        form.bytes += stored;
        rows.push_back(rgb);
    }
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        form.rgb += *row;
    return form;
}

// The first image of page 1 as pdfimages gives it: "P6 WIDTH HEIGHT" and its
// RGB bytes.
std::pair<std::string, std::string> FirstImage(const std::string& strPdf, const std::string& strDir)
{
    const std::string prefix = strDir + "/image";
    if (std::system(("pdfimages -f 1 -l 1 '" + strPdf + "' '" + prefix + "'").c_str()) != 0)
        return {};
    const std::string ppm = FileText(prefix + "-000.ppm");
    std::filesystem::remove(prefix + "-000.ppm");
    size_t nAt = 0;
    std::string fields[4];
    for (std::string& field : fields) {
        const size_t nEnd = ppm.find_first_of(" \n", nAt);
        if (nEnd == std::string::npos)
            return {};
        field = ppm.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
    }
    return {fields[0] + " " + fields[1] + " " + fields[2], ppm.substr(nAt)};
}

class LargeFormTest : public ::testing::Test {
protected:
    ProgramResult Lumo(const std::string& strForm)
    {
        std::filesystem::remove(dir.Path() + "/rapporto.txt.pdf");
        return RunProgram({LUMO_PROGRAM, "/pt", "rapporto.txt", "Lumo PDF", "1", "P", "couriernew", "n", "n", "1006",
                           "forms/" + strForm, "0", "0", "2100", "2970"},
                          dir.Path(), Environment());
    }
    ProgramResult Filter(const std::string& strForm)
    {
        std::filesystem::remove(dir.Path() + "/out.pdf");
        const std::string options = "'lumo-options=\"1 P couriernew n n 1006 " + strForm + " 0 0 2100 2970\"'";
        return RunProgram({"/bin/sh", "-c", "'" + std::string(LUMO_FILTER) + "' 1 anna t 1 " + options +
                                                " rapporto.txt > out.pdf"},
                          dir.Path(), Environment());
    }
    std::vector<std::string> Environment() const
    {
        return {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "LUMO_FORMS_DIR=" + forms,
                "CUPS_SERVER=" + home + "/none.sock"};
    }
    // A file of nSize bytes, holes but for the bytes at its start and at nAt.
    bool WriteSparse(const std::string& strName, const std::string& start, std::uint64_t nAt,
                     const std::string& tail, std::uint64_t nSize)
    {
        const std::string path = forms + "/" + strName;
        {
            std::ofstream out(path, std::ios::binary);
            out << start;
            out.seekp(static_cast<std::streamoff>(nAt));
            out << tail;
        }
        return ::truncate(path.c_str(), static_cast<off_t>(nSize)) == 0;
    }

    TempDir dir;
    std::string home = dir.Folder("home");
    std::string forms = dir.Folder("forms");
    std::string text = dir.Write("rapporto.txt", MarkedReport("MODULO", 2));
};

// Noise does not compress: each image stream is several times the piece the
// writer hands to the sink at once, and must still read back exactly.
TEST_F(LargeFormTest, FormCompressedInManyPiecesReadsBackPixelForPixel)
{
    struct Case {
        const char* pszName;
        Form form;
    };
    const Case cases[] = {
        {"colori.bmp", NoiseForm(701, 500, 24)},
        {"tavolozza.bmp", NoiseForm(1203, 900, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::ofstream(forms + "/" + c.pszName, std::ios::binary) << c.form.bytes;
        const std::string size = c.pszName == std::string("colori.bmp") ? "P6 701 500" : "P6 1203 900";
        const ProgramResult batch = Lumo(c.pszName);
        ASSERT_EQ(batch.nStatus, 0) << batch.strError;
        const ProgramResult filter = Filter(c.pszName);
        ASSERT_EQ(filter.nStatus, 0) << filter.strError;
        for (const std::string& pdf : {dir.Path() + "/rapporto.txt.pdf", dir.Path() + "/out.pdf"}) {
            SCOPED_TRACE(pdf);
            EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' > /dev/null").c_str()), 0);
            const auto [strHeader, pixels] = FirstImage(pdf, dir.Path());
            EXPECT_EQ(strHeader, size);
            EXPECT_TRUE(pixels == c.form.rgb) << pixels.size() << " bytes read back, " << c.form.rgb.size()
                                              << " expected";
            // Drawn on both pages, embedded once.
            EXPECT_EQ(CommandOutput("pdfimages -list '" + pdf + "' | grep -c image"), "2\n");
        }
    }
}

// A gigabyte file whose header announces more than any form may be is
// refused with the bound it passes, its pixels never read; one whose small
// picture lies a gigabyte into it is drawn, what lies before skipped; one
// whose header announces a gigabyte of image for a small picture is drawn
// from the rows it needs.
TEST_F(LargeFormTest, SparseGigabyteFormsAreRefusedOrDrawnFromTheirHeaders)
{
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    const std::uint64_t nRows = (kGiB - 54) / (16384 * 3);
    const std::string picture(64 * 3 * 64, '\x80');
    if (!WriteSparse("enorme.bmp", Headers(16384, static_cast<std::int32_t>(nRows), 24, nRows * 16384 * 3), 0, "",
                     kGiB) ||
        !WriteSparse("lontano.bmp", Headers(64, 64, 24, picture.size(), 0, static_cast<std::uint32_t>(kGiB - 54)),
                     kGiB, picture, kGiB + picture.size()))
        GTEST_SKIP() << "no sparse file of a gigabyte here: " << std::strerror(errno);
    // The same small picture, its header announcing a gigabyte of image.
    std::string longImage = Headers(64, 64, 24, kGiB);
    longImage.replace(34, 4, std::string{'\0', '\0', '\0', '\x40'}); // biSizeImage
    if (!WriteSparse("lungo.bmp", longImage + picture, 0, "", 54 + kGiB))
        GTEST_SKIP() << "no sparse file of a gigabyte here: " << std::strerror(errno);
    const std::string enorme = std::filesystem::canonical(forms + "/enorme.bmp").string();
    const std::string refusal =
        ": 16384 x " + std::to_string(nRows) + " pixel, oltre il limite di 128 MB di immagine decodificata";

    const ProgramResult batch = Lumo("enorme.bmp");
    EXPECT_EQ(batch.nStatus, 1) << batch.strError;
    EXPECT_NE(batch.strError.find("Lumo: bitmap troppo grande: forms/enorme.bmp" + refusal), std::string::npos)
        << batch.strError;
    EXPECT_LT(batch.nMaxRssKb, MAX_SPARSE_RSS_KB);
    const ProgramResult filter = Filter("enorme.bmp");
    EXPECT_EQ(filter.nStatus, 1) << filter.strError;
    EXPECT_NE(filter.strError.find("ERROR: Lumo: bitmap troppo grande: " + enorme + refusal + "\n"),
              std::string::npos)
        << filter.strError;
    EXPECT_LT(filter.nMaxRssKb, MAX_SPARSE_RSS_KB);

    for (const char* pszForm : {"lontano.bmp", "lungo.bmp"}) {
        SCOPED_TRACE(pszForm);
        for (const ProgramResult& result : {Lumo(pszForm), Filter(pszForm)}) {
            EXPECT_EQ(result.nStatus, 0) << result.strError;
            EXPECT_LT(result.nMaxRssKb, MAX_SPARSE_RSS_KB);
        }
        for (const std::string& pdf : {dir.Path() + "/rapporto.txt.pdf", dir.Path() + "/out.pdf"}) {
            const auto [strHeader, pixels] = FirstImage(pdf, dir.Path());
            EXPECT_EQ(strHeader, "P6 64 64");
            EXPECT_EQ(pixels, std::string(picture.size(), '\x80'));
        }
    }
}

} // namespace
