// The option words and the option file.
//
// Input: a selector byte, then the command line's words up to the first NUL
// byte, then the option file's bytes (the text's name with "$" appended).
//   selector bit 0 set: the words follow "lumo /p text.txt " (the usual case:
//                       the file word is there and the words are options);
//   clear:              the words follow "lumo " (switches, file and printer
//                       words from the input too).
// Relative paths are taken from the target's own work folder, which holds
// text.txt and text.txt$. The printers are those of Lumo alone ("Lumo PDF", its settings in the
// process's own folder): no print server is asked.
//
// After ReadJobOptions every setting must be in its range and every buffer
// terminated; the option text holds only what the option file may give, and
// the character grid made from the settings has a positive cell.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "platform/drawing/CDC.h"
#include "platform/system/CommandLine.h"
#include "platform/spool/PdfPrinterStore.h"
#include "platform/system/QuitRequest.h"
#include "platform/system/RunStatus.h"
#include "platform/spool/Spooler.h"
#include "view/CartaView.h"
#include "view/CharGrid.h"

namespace {

constexpr unsigned char SUB = 26;

// The option text is what the file gives: its printable bytes (blank to
// "z") in order, before any SUB, from its first OPTION_FILE_READ bytes, at
// most OPTION_TEXT_SIZE - 1 of them. The words were cut in place since, so
// only the text up to its first NUL can be compared.
FUZZ_NO_COVERAGE void CheckOptionText(const CCartaView& view, const std::string& strFile, bool bFileRead)
{
    const char* psz = view.m_szOptionText;
    const size_t nLength = strnlen(psz, CCartaView::OPTION_TEXT_SIZE);
    FUZZ_CHECK(nLength < static_cast<size_t>(CCartaView::OPTION_TEXT_SIZE));
    if (!bFileRead)
        return;
    std::string expected;
    for (size_t i = 0; i < strFile.size() && i < static_cast<size_t>(CCartaView::OPTION_FILE_READ); ++i) {
        const auto b = static_cast<unsigned char>(strFile[i]);
        if (b == SUB)
            break;
        if (b >= 32 && b <= 122 && expected.size() < static_cast<size_t>(CCartaView::OPTION_TEXT_SIZE) - 1)
            expected += static_cast<char>(b);
    }
    FUZZ_CHECK(nLength <= expected.size());
    FUZZ_CHECK(std::memcmp(psz, expected.data(), nLength) == 0);
    // Cut only at a blank.
    FUZZ_CHECK(nLength == expected.size() || expected[nLength] == ' ');
}

FUZZ_NO_COVERAGE void CheckSettings(const CCartaView& view)
{
    FUZZ_CHECK(view.m_bOptionsRead);
    FUZZ_CHECK(strnlen(view.m_szFaceName, CCartaView::FACE_NAME_SIZE) < static_cast<size_t>(CCartaView::FACE_NAME_SIZE));
    FUZZ_CHECK(view.m_nCopies != 0);
    FUZZ_CHECK(view.m_nOrientation == 1 || view.m_nOrientation == 2);
    FUZZ_CHECK(view.m_nWeight == 400 || view.m_nWeight == 600 || view.m_nWeight == 700);
    FUZZ_CHECK(view.m_bItalic == 0 || view.m_bItalic == 1);
    FUZZ_CHECK(view.m_bOemCharset == 0 || view.m_bOemCharset == 1);
    FUZZ_CHECK(view.m_bAnsiCharset == 0 || view.m_bAnsiCharset == 1);
    FUZZ_CHECK(view.m_bAutoPitch == 0 || view.m_bAutoPitch == 1);
    FUZZ_CHECK(view.m_bBatch == 0 || view.m_bBatch == 1);
    // A pitch of 100 or more became characters and lines per inch.
    FUZZ_CHECK(view.m_nPitch < 100);
    FUZZ_CHECK(view.m_nCpi >= 0 && view.m_nLpi >= 0 && view.m_nLpi <= 99);
    FUZZ_CHECK((view.m_nCpi == 0) == (view.m_nLpi == 0));
}

void CheckGrid(const CCartaView& view)
{
    CDC dc;
    dc.Attach(AfxCreateDiscardingDC(600, 210, 297));
    const CCharGrid grid = view.ComputeCharGrid(&dc);
    FUZZ_CHECK(grid.nCellWidth >= 1 && grid.nLineHeight >= 1);
    FUZZ_CHECK(grid.nCellWidth <= 1440 * 297 && grid.nLineHeight <= 1440);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateEnvironment();
    AfxSetPrinterStore(std::make_unique<CPdfPrinterStore>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader in(data, size);
    const uint8_t selector = in.Byte();
    const std::string strWords = in.Until(std::string(1, '\0'));
    const std::string strFile = in.Rest();

    const fuzz::InWorkDir inWorkDir;
    static const std::string strText = fuzz::WorkDir() + "/text.txt";
    static const bool bWritten = [] {
        fuzz::WriteFile("text.txt", "A\r\n");
        return true;
    }();
    (void)bWritten;
    fuzz::WriteFile("text.txt$", strFile);

    const std::string strLine = (selector & 1 ? "lumo /p " + strText + " " : std::string("lumo ")) + strWords;
    AfxSetRawCommandLine(strLine.c_str());
    AfxClearQuit();
    AfxClearRunStatus();

    CCartaView view;
    view.ReadJobOptions();
    CheckSettings(view);
    // The option file is read once the file word is known; it is the
    // input's when the file word named our text.
    CheckOptionText(view, strFile, std::string(view.m_strTextPath) == strText);
    CheckGrid(view);
    AfxClearQuit();
    AfxClearRunStatus();
    return 0;
}
