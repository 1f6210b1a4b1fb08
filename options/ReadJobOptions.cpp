#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "../platform/system/DevMode.h"
#include "../platform/framework/MessageBox.h"
#include "../platform/system/QuitRequest.h"
#include "../view/CartaView.h"
#include "CommandWords.h"
#include "CopiesWord.h"
#include "PrinterDevMode.h"
#include "WordCutter.h"

namespace {

const char* const USAGE_LINES[] = {
    "/p fstampa nCopie {P/L} font B I lgh[alt] [bmp] bmpX bmpY bmpSizeX bmpSizeY",
    "esempio: bolla.txt",
    "esempio: /p bolla.txt 1 P couriernew n n 10 clouds.bmp",
    "esempio: /px \"Laser Jet III\" bolla.txt 1 P couriernew n n 1006 clouds.bmp 0 0 100 200",
    "(max 100 righe/pag)",
};

struct FontAlias {
    const char* pszWord;
    const char* pszFace;
    BOOL CCartaView::*pFlag;
};

const FontAlias FONT_ALIASES[] = {
    {"mslinedraw", "MS LineDraw", nullptr},
    {"courier", "Courier", nullptr},
    {"terminal", "Terminal", nullptr},
    {"couriernew", "Courier New", nullptr},
    {"courieroem", "Courier New", &CCartaView::m_bOemCharset},
    {"courieransi", "Courier New", &CCartaView::m_bAnsiCharset},
};

// Reads a number as the C run-time's atoi does (leading white space, a sign,
// digits up to the first other character), with 32-bit wrap-around instead of
// undefined overflow.
int ReadNumber(const char* psz)
{
    while (*psz == ' ' || (*psz >= '\t' && *psz <= '\r'))
        ++psz;
    const bool bNegative = *psz == '-';
    if (*psz == '-' || *psz == '+')
        ++psz;
    unsigned int nValue = 0;
    for (; *psz >= '0' && *psz <= '9'; ++psz)
        nValue = nValue * 10u + static_cast<unsigned int>(*psz - '0');
    if (bNegative)
        nValue = 0u - nValue;
    return static_cast<int>(nValue); // modular since C++20
}

} // namespace

void CCartaView::FailParse(LPCSTR lpszMessage)
{
    AfxMessageBox(lpszMessage);
    PostQuitMessage(QUIT_FAILURE);
}

CString CCartaView::UsageText()
{
    CString strUsage;
    for (const char* pszLine : USAGE_LINES)
        strUsage += CString(pszLine) + '\n';
    return strUsage;
}

void CCartaView::SetParseDefaults()
{
    m_nCopies = 1;
    m_nOrientation = 1;
    std::strcpy(m_szFaceName, "Courier New");
    m_bOemCharset = 0;
    m_bAnsiCharset = 0;
    m_nWeight = 400;
    m_bItalic = 0;
    m_bAutoPitch = 1;
    m_nPitch = 0;
    m_strBitmapPath.Empty();
    m_nBmpX = 0;
    m_nBmpY = 0;
    m_nBmpCx = 0;
    m_nBmpCy = 0;
}

// Writes the job's orientation into the named printer's stored settings and
// makes it the default printer; copies are never stored.
void CCartaView::RunPrinterStep(LPCSTR lpszPrinter)
{
    DEVMODEA dm{};
    if (!GetPrinterDevMode(lpszPrinter, &dm))
        return;
    dm.dmOrientation = static_cast<short>(m_nOrientation);
    SetPrinterDevMode(lpszPrinter, &dm);
}

void CCartaView::ReadJobOptions()
{
    if (m_bOptionsRead)
        return;
    m_bOptionsRead = TRUE;

    const CString strUsage = UsageText();
    const COMMANDWORDS line = ReadCommandWords();
    const std::vector<std::string>& words = line.words;
    const std::string* pPrinter = nullptr;

    if (words.empty()) {
        FailParse(line.strShown.c_str());
        return;
    }
    size_t nWord = 1;
    if (nWord >= words.size()) {
        FailParse(strUsage);
        return;
    }
    if (words[nWord] == "/p") {
        m_bBatch = 1;
        if (++nWord >= words.size()) {
            FailParse(line.strShown.c_str());
            return;
        }
    }
    if (words[nWord] == "/px" || words[nWord] == "/pt") {
        m_bBatch = 1;
        if (nWord + 2 >= words.size()) {
            FailParse(line.strShown.c_str());
            return;
        }
        ++nWord;
        pPrinter = &words[nWord + 1];
    }
    m_strTextPath = words[nWord].c_str();
    LoadOptionFile();
    SetParseDefaults();

    // The option words follow the file word (and the printer name), else
    // they are the option file's, cut in place.
    std::vector<std::string> options(words.begin() + static_cast<std::ptrdiff_t>(nWord + (pPrinter ? 2 : 1)),
                                     words.end());
    // Where the words come from, as a message about one of them says.
    CString strSource = "sulla riga di comando";
    if (options.empty()) {
        CWordCutter cutter(m_szOptionText);
        while (const char* pszWord = cutter.Next(" "))
            options.emplace_back(pszWord);
        strSource = "nel file di opzioni " + m_strTextPath + "$";
    }
    size_t nOption = 0;
    const char* pszOption = nullptr;
    auto next = [&options, &nOption, &pszOption] {
        pszOption = nOption < options.size() ? options[nOption++].c_str() : nullptr;
        return pszOption != nullptr;
    };
    if (!next())
        return;

    // 1: copies, held to the print server's limit before any page is made.
    CString strRefusal;
    if (!ReadCopiesWord(pszOption, CopiesLimit(), &m_nCopies, strRefusal)) {
        FailParse(strRefusal);
        return;
    }

    // 2: orientation, by its first character; then the printer step.
    if (!next())
        return;
    m_nOrientation = pszOption[0] == 'L' ? 2 : 1;
    if (pPrinter)
        RunPrinterStep(pPrinter->c_str());

    // 3: font, cut to what the face name holds.
    if (!next())
        return;
    std::strncpy(m_szFaceName, pszOption, FACE_NAME_SIZE - 1);
    m_szFaceName[FACE_NAME_SIZE - 1] = '\0';
    for (const FontAlias& alias : FONT_ALIASES) {
        if (std::strcmp(pszOption, alias.pszWord) == 0) {
            std::strcpy(m_szFaceName, alias.pszFace);
            if (alias.pFlag)
                this->*alias.pFlag = 1;
        }
    }

    // 4: weight.
    if (!next())
        return;
    m_nWeight = std::strcmp(pszOption, "s") == 0 ? 600 : std::strcmp(pszOption, "b") == 0 ? 700 : 400;

    // 5: slant.
    if (!next())
        return;
    m_bItalic = std::strcmp(pszOption, "i") == 0 ? 1 : 0;

    // 6: pitch.
    if (!next())
        return;
    if (std::strcmp(pszOption, "?") == 0) {
        m_bAutoPitch = 1;
    } else {
        m_nPitch = ReadNumber(pszOption);
        if (m_nPitch == 0) {
            FailParse("dimensione Font = 0: \"" + CString(pszOption) + "\" " + strSource);
            return;
        }
        if (m_nPitch >= 100) {
            m_nCpi = m_nPitch / 100;
            m_nLpi = m_nPitch % 100;
            m_nPitch = 0;
            // A code ending in 00 gives no line spacing: use 6 lines per inch.
            if (m_nLpi == 0)
                m_nLpi = 6;
        }
    }

    // 7: background bitmap, which must exist.
    if (!next())
        return;
    m_strBitmapPath = pszOption;
    if (!m_strBitmapPath.IsEmpty()) {
        CFile fileBitmap;
        CFileException error;
        if (!fileBitmap.Open(m_strBitmapPath, CFile::modeRead, &error))
            FailParse("errore apertura: " + m_strBitmapPath + ": " + error.GetErrorMessage());
    }

    // 8 to 11: bitmap position and size.
    int* const pnBitmapNumbers[] = {&m_nBmpX, &m_nBmpY, &m_nBmpCx, &m_nBmpCy};
    for (int* pnValue : pnBitmapNumbers) {
        if (!next())
            return;
        *pnValue = ReadNumber(pszOption);
    }
}
