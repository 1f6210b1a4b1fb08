// The BMP Suite, read where it lies: every good file loads and what is kept
// decodes to the same picture; no questionable file makes the reader fault.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "BmpSuite.h"
#include "TestSupport.h"
#include "dib/Dib.h"
#include "platform/system/CFile.h"
#include "platform/drawing/Gdi.h"

namespace {

namespace fs = std::filesystem;

// Runs CDib::ReadBmp over the files of the BMP Suite and checks the object it leaves behind. For
// good files, Announce reads the expected size, colours and offsets straight from the bytes, and
// Rebuild turns the kept blocks back into a file that Qt decodes beside the original. Questionable
// files may load or be refused, but either outcome must leave a consistent object and the right
// number of messages. The tests share only this folder path, and the fixture skips them when the
// folders are missing.
const fs::path& kSuite = BmpSuiteFolder();

// Little-endian: the bytes 28 01 give 0x0128. The casts to BYTE keep a byte such as 0xFF from
// being sign-extended, and at() throws past the end of a short file instead of reading there.
DWORD U16(const std::string& s, size_t at)
{
    return static_cast<BYTE>(s.at(at)) | static_cast<DWORD>(static_cast<BYTE>(s.at(at + 1))) << 8;
}

DWORD U32(const std::string& s, size_t at)
{
    return U16(s, at) | U16(s, at + 2) << 16;
}

// What the file itself says, read here independently of the reader.
struct Announced {
    // Signed, so that the negative height of a top-down file survives the comparison.
    LONG width = 0;
    LONG height = 0;
    int colors = 0;
    DWORD offBits = 0;
    DWORD tableAt = 0;   // file offset of the colour table
    DWORD entrySize = 4; // 3 in a core file
};

Announced Announce(const std::string& s)
{
    Announced a;
    a.offBits = U32(s, 10);
    WORD bits = 0;
    DWORD clrUsed = 0;
    // Offsets count from the start of the file: 14 bytes of file header, then the info header's
    // size. A core header has 16-bit dimensions, which are never negative here, and no colour
    // count, so clrUsed stays 0.
    if (U32(s, 14) == 12) {
        a.width = static_cast<LONG>(U16(s, 18));
        a.height = static_cast<LONG>(U16(s, 20));
        bits = static_cast<WORD>(U16(s, 24));
        a.tableAt = 14 + 12;
        a.entrySize = 3;
    } else {
        a.width = static_cast<LONG>(U32(s, 18));
        a.height = static_cast<LONG>(U32(s, 22));
        bits = static_cast<WORD>(U16(s, 28));
        clrUsed = U32(s, 46);
        const DWORD biSize = U32(s, 14);
        // Compression 3 is BI_BITFIELDS. With a 40-byte header the table then starts at 14 + 40 +
        // 12 = 66; a 108-byte header holds the masks itself, so its table starts at 122.
        a.tableAt = 14 + biSize + (biSize == 40 && U32(s, 30) == 3 ? 12 : 0); // masks after a 40-byte header
    }
    // A stated count wins at any depth, so a 24-bit file with a suggested palette is expected to
    // keep it. Otherwise 4 bits give 16 colours, and more than 8 bits give none.
    a.colors = clrUsed != 0 ? static_cast<int>(clrUsed) : bits <= 8 ? 1 << bits : 0;
    return a;
}

BOOL Read(CDib& dib, const fs::path& path)
{
    CFile file;
    // GoogleTest's ASSERT macros return void, so a function with a result has to record the
    // failure this way.
    if (!file.Open(path.c_str(), CFile::modeRead))
        ADD_FAILURE() << "cannot open " << path;
    return dib.ReadBmp(&file);
}

// A BMP file made of nothing but what the object keeps.
QByteArray Rebuild(const CDib& dib)
{
    QByteArray bytes;
    auto put16 = [&](unsigned n) {
        bytes.append(static_cast<char>(n & 0xFF));
        bytes.append(static_cast<char>((n >> 8) & 0xFF));
    };
    auto put32 = [&](unsigned n) {
        put16(n & 0xFFFF);
        put16(n >> 16);
    };
    // The image follows the info block directly, so the info block must hold header, masks and
    // table. With 40 bytes of info and 24 of image, the image starts at 54 and the file is 78
    // bytes long.
    const unsigned offBits = 14 + dib.GetInfoSize();
    bytes.append("BM");
    put32(offBits + dib.GetImageSize());
    // The two reserved 16-bit fields, written as one.
    put32(0);
    put32(offBits);
    bytes.append(reinterpret_cast<const char*>(dib.GetInfoBytes()), static_cast<qsizetype>(dib.GetInfoSize()));
    bytes.append(reinterpret_cast<const char*>(dib.GetBits()), static_cast<qsizetype>(dib.GetImageSize()));
    return bytes;
}

class BmpSuiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running. Both folders are required, even though
        // each test reads just one of them.
        if (!fs::is_directory(kSuite / "g") || !fs::is_directory(kSuite / "q"))
            GTEST_SKIP() << "BMP Suite not found at " << kSuite;
    }
};

TEST_F(BmpSuiteTest, GoodFilesLoadAsTheySay)
{
    const auto files = BmpSuiteFiles("g");
    // Without this an empty folder would pass, since the loop would check nothing.
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const std::string bytes = FileBytes(path);
        const Announced a = Announce(bytes);
        MessageLog log;
        CDib dib;
        ASSERT_TRUE(Read(dib, path));
        EXPECT_TRUE(log.Texts().empty());
        // The height is compared with its sign, so the object must keep the row order the file
        // states.
        EXPECT_EQ(dib.GetPixelSize(), CSize(a.width, a.height));
        EXPECT_EQ(dib.GetColorCount(), a.colors);
        if (a.colors > 0) {
            // Asking for far more entries than 256 makes the returned count show a palette that is
            // larger than announced.
            std::vector<PALETTEENTRY> entries(1024);
            ASSERT_EQ(GetPaletteEntries(dib.GetPalette(), 0, 1024, entries.data()), static_cast<UINT>(a.colors));
            for (int i = 0; i < a.colors; ++i) {
                // Entry 2 of a plain 40-byte file lies at 54 + 4 * 2 = 62. The file stores blue,
                // green, red, so red is read from at + 2.
                const size_t at = a.tableAt + a.entrySize * static_cast<size_t>(i);
                const PALETTEENTRY& e = entries[static_cast<size_t>(i)];
                ASSERT_EQ(std::vector<int>({e.peRed, e.peGreen, e.peBlue}),
                          std::vector<int>({static_cast<BYTE>(bytes.at(at + 2)), static_cast<BYTE>(bytes.at(at + 1)),
                                            static_cast<BYTE>(bytes.at(at))}))
                    << "entry " << i;
            }
        } else {
            EXPECT_EQ(dib.GetPalette(), nullptr);
        }
        // The image is the file's tail from bfOffBits.
        ASSERT_LE(a.offBits + dib.GetImageSize(), bytes.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(dib.GetBits()), dib.GetImageSize()),
                  bytes.substr(a.offBits, dib.GetImageSize()));
    }
}

TEST_F(BmpSuiteTest, WhatGoodFilesKeepDecodesToTheSamePicture)
{
    for (const fs::path& path : BmpSuiteFiles("g")) {
        SCOPED_TRACE(path.filename().string());
        MessageLog log;
        CDib dib;
        ASSERT_TRUE(Read(dib, path));
        QImage rebuilt;
        // Qt can decode this only if the object kept everything the pixels depend on, such as
        // masks and colour table.
        ASSERT_TRUE(rebuilt.loadFromData(Rebuild(dib), "BMP"));
        const CSize size = dib.GetPixelSize();
        EXPECT_EQ(rebuilt.width(), size.cx);
        EXPECT_EQ(rebuilt.height(), std::abs(size.cy));
        // Qt reads the original too: the pictures are the same pixel for pixel.
        QImage original;
        ASSERT_TRUE(original.load(QString::fromStdString(path.string()), "BMP"));
        // Both sides go through Qt's reader, so a difference comes from what the object kept.
        // Converting to one format first leaves only the pixels to compare.
        EXPECT_TRUE(rebuilt.convertToFormat(QImage::Format_ARGB32) == original.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST_F(BmpSuiteTest, QuestionableFilesLoadOrAreRefusedCleanly)
{
    const auto files = BmpSuiteFiles("q");
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const auto fileSize = fs::file_size(path);
        MessageLog log;
        CDib dib;
        const BOOL loaded = Read(dib, path);
        if (loaded) {
            EXPECT_TRUE(log.Texts().empty());
            ASSERT_NE(dib.GetBits(), nullptr);
            // A header may claim a larger image than the file holds; the kept size must not follow
            // it.
            EXPECT_LE(dib.GetImageSize(), fileSize);
            // The colour table must end inside the info block: 40 bytes of header and 256 entries
            // need 40 + 4 * 256 = 1064.
            EXPECT_LE(static_cast<size_t>(dib.GetColors() - dib.GetInfoBytes()) + 4 * static_cast<size_t>(dib.GetColorCount()),
                      dib.GetInfoSize());
            unsigned sum = 0; // the sanitizer sees any block shorter than its size
            // Reading every byte of both blocks is the check itself; the sum is not used.
            for (DWORD i = 0; i < dib.GetImageSize(); ++i)
                sum += dib.GetBits()[i];
            for (DWORD i = 0; i < dib.GetInfoSize(); ++i)
                sum += dib.GetInfoBytes()[i];
            (void)sum;
            std::cout << "[ loaded  ] q/" << path.filename().string() << '\n';
        } else {
            // A refusal tells the user exactly once. The assertion is fatal because front() below
            // needs a message to exist.
            ASSERT_EQ(log.Texts().size(), 1u);
            EXPECT_TRUE(dib.IsEmpty());
            // Both outcomes pass, so the output is what shows which files were refused and why.
            std::cout << "[ refused ] q/" << path.filename().string() << ": " << log.Texts().front() << '\n';
        }
    }
}

} // namespace
