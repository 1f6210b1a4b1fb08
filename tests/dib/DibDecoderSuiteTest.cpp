// The bitmap decoder on the BMP Suite, read where it lies: good files decode
// to the pixels Qt reads from them; questionable and bad files decode to
// well-formed pictures or are refused, never read out of bounds; run-length
// files that skip pixels or end early leave those pixels white.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "BmpSuite.h"
#include "DecodedPixels.h"
#include "platform/drawing/DibDecoder.h"

namespace {

namespace fs = std::filesystem;

const fs::path& kSuite = BmpSuiteFolder();

BOOL DecodeFile(const fs::path& path, DECODEDDIB& dib)
{
    const std::string bytes = FileBytes(path);
    if (bytes.size() < 14)
        return FALSE;
    return dibtest::Split(bytes).Decode(dib);
}

// What Qt reads from the file, as 0xRRGGBB, the top row first. Qt may read
// the test files; the product never hands it a bitmap.
std::vector<std::uint32_t> QtPixels(const fs::path& path)
{
    const QImage image = QImage(QString::fromStdString(path.string()), "BMP").convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
    return pixels;
}

// Decodes every file of a folder that may hold anything: each one either is
// refused or gives a well-formed picture.
void ExpectNoFault(const std::string& folder)
{
    const auto files = BmpSuiteFiles(folder);
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        DECODEDDIB dib;
        if (DecodeFile(path, dib)) {
            dibtest::ExpectWellFormed(dib);
            std::cout << "[ decoded ] " << folder << '/' << path.filename().string() << '\n';
        } else {
            EXPECT_TRUE(dib.rows.empty());
            std::cout << "[ refused ] " << folder << '/' << path.filename().string() << '\n';
        }
    }
}

class DibDecoderSuiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(kSuite / "g") || !fs::is_directory(kSuite / "q"))
            GTEST_SKIP() << "BMP Suite not found at " << kSuite;
    }
};

TEST_F(DibDecoderSuiteTest, GoodFilesDecodeToWhatQtReads)
{
    const auto files = BmpSuiteFiles("g");
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        DECODEDDIB dib;
        ASSERT_TRUE(DecodeFile(path, dib));
        dibtest::ExpectWellFormed(dib);
        const QImage qt(QString::fromStdString(path.string()), "BMP");
        ASSERT_FALSE(qt.isNull());
        EXPECT_EQ(dib.nWidth, qt.width());
        EXPECT_EQ(dib.nHeight, qt.height());
        EXPECT_TRUE(dibtest::Pixels(dib) == QtPixels(path));
        // Two-colour forms stay 1 bit deep.
        if (path.filename().string().rfind("pal1", 0) == 0) {
            EXPECT_EQ(dib.nBitsPerIndex, 1);
        }
    }
}

TEST_F(DibDecoderSuiteTest, QuestionableFilesDecodeOrAreRefused)
{
    ExpectNoFault("q");
}

TEST_F(DibDecoderSuiteTest, BadFilesDecodeOrAreRefused)
{
    if (!fs::is_directory(kSuite / "b"))
        GTEST_SKIP() << "no bad files at " << kSuite / "b";
    ExpectNoFault("b");
}

// These files skip with deltas exactly the pixels that are white in the
// complete picture: left white, they give that picture.
TEST_F(DibDecoderSuiteTest, RunLengthDeltasLeaveWhite)
{
    for (const char* name : {"pal8rle", "pal4rle"}) {
        SCOPED_TRACE(name);
        DECODEDDIB dib;
        ASSERT_TRUE(DecodeFile(kSuite / "q" / (std::string(name) + "trns.bmp"), dib));
        dibtest::ExpectWellFormed(dib);
        EXPECT_EQ(dib.nBitsPerIndex, 8);
        EXPECT_TRUE(dibtest::Pixels(dib) == QtPixels(kSuite / "g" / (std::string(name) + ".bmp")));
    }
}

// These files end their stream five rows before the top, and end some rows
// early: every pixel they reach is the complete picture's, every other white.
TEST_F(DibDecoderSuiteTest, RunLengthCutShortLeavesTheRestWhite)
{
    struct Cut {
        const char* name;
        size_t nNotReached; // pixels not white in the complete picture that the file does not reach
    };
    for (const Cut& cut : {Cut{"pal8rle", 1288}, Cut{"pal4rle", 1354}}) {
        SCOPED_TRACE(cut.name);
        DECODEDDIB dib;
        ASSERT_TRUE(DecodeFile(kSuite / "q" / (std::string(cut.name) + "cut.bmp"), dib));
        dibtest::ExpectWellFormed(dib);
        const std::vector<std::uint32_t> pixels = dibtest::Pixels(dib);
        const std::vector<std::uint32_t> complete = QtPixels(kSuite / "g" / (std::string(cut.name) + ".bmp"));
        ASSERT_EQ(pixels.size(), complete.size());
        const size_t nTopRows = 5 * static_cast<size_t>(dib.nWidth);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(nTopRows),
                                [](std::uint32_t p) { return p == dibtest::kWhite; }));
        size_t nWhitened = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (pixels[i] != complete[i]) {
                ASSERT_EQ(pixels[i], dibtest::kWhite) << "pixel " << i % dib.nWidth << ", " << i / dib.nWidth;
                ++nWhitened;
            }
        }
        EXPECT_EQ(nWhitened, cut.nNotReached);
    }
}

} // namespace
