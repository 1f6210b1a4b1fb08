// The view: holds the print-job settings, the paging state and the text
// extent, and does nearly all the work of a run.
#pragma once

#include <vector>

#include "../dib/Dib.h"
#include "../paging/TextCache.h"
#include "../platform/CFile.h"
#include "../platform/CString.h"
#include "../platform/CStringArray.h"
#include "../platform/CView.h"
#include "../platform/Types.h"
#include "../platform/Version.h"
#include "CharGrid.h"

class CDC;
class CFont;
class CPrintInfo;
struct DEVMODEA;
struct PRINTDLGA;

class CCartaView : public CScrollView {
public:
    CCartaView();
    ~CCartaView() override;

    static const CRuntimeClass* GetThisClass();
    const CRuntimeClass* GetRuntimeClass() const override;
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

    // The window: creation, initial update, screen drawing.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

    // Print job preparation.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView) override;

    // Print-job settings and command line.
    void ReadJobOptions();
    // The usage lines shown for a command line with no file.
    static CString UsageText();
    void LoadOptionFile();

    // Page reader and overstrike merge.
    BOOL ReadPage(BOOL bForward);
    void MergeOverstrike(CString& strBase, CString& strOver);
    // Where line i of the page held has its layer separator; -1 for a plain line.
    int GetLayerSeparator(int nLine) const;

    // Text extent. TrimTextTail returns FALSE, after its message, for a text
    // too large to be addressed by 32-bit offsets.
    BOOL TrimTextTail();
    void ScanLongestLine();

    // Printer selection: the job's orientation and copies in the print
    // dialog record's device mode, and in its device context.
    void ApplyJobToDevMode(PRINTDLGA& pd);
    void ResetPrinterDC(PRINTDLGA& pd);

    // Character grid and fonts.
    CCharGrid ComputeCharGrid(CDC* pDC) const;
    void CreateGridFont(CFont& font, const CCharGrid& grid, int nWeight, BOOL bUnderline) const;
    void ShowFontWarning(int nRequested, LPCSTR lpszFace, int nObtained, LPCSTR lpszObtainedFace) const;

    // Page painter.
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void DrawBackground(CDC* pDC);

    static constexpr int MAX_LINES = 100;
    static constexpr int PAGE_WINDOW = 20000;
    static constexpr int SCAN_WINDOW = 30000;
    static constexpr int TRIM_WINDOW = 300;
    static constexpr BYTE LAYER_SEPARATOR = 0xA5;
    static constexpr int FACE_NAME_SIZE = 32;
    static constexpr int OPTION_TEXT_SIZE = 513;
    static constexpr int OPTION_FILE_READ = 2049;
    // Exit status carried by the quit request after a reported failure.
    static constexpr int QUIT_FAILURE = 1;

    // The background bitmap.
    CDib m_dib;

    // Print-job settings (written only by ReadJobOptions).
    int m_nCopies;
    int m_nOrientation;
    char m_szFaceName[FACE_NAME_SIZE];
    BOOL m_bOemCharset;
    BOOL m_bAnsiCharset;
    int m_nWeight;
    BYTE m_bItalic;
    BOOL m_bAutoPitch;
    int m_nPitch;
    int m_nCpi;
    int m_nLpi;
    CString m_strBitmapPath;
    int m_nBmpX;
    int m_nBmpY;
    int m_nBmpCx;
    int m_nBmpCy;
    BOOL m_bBatch;
    BOOL m_bOptionsRead;
    CString m_strTextPath;
    char m_szOptionText[OPTION_TEXT_SIZE];

    // Paging state.
    CFile m_fileText;
    BOOL m_bTextOpen;
    LONG m_nTextLength;
    LONG m_nPagePos;
    UINT m_nPage;
    CStringArray m_lines;
    int m_nLines;

    // Text extent.
    int m_nMaxColumns;

    // Last page of the job; 0xFFFF while the number of pages is open.
    UINT m_nToPage;
    BOOL m_bWinNT;
    OSVERSIONINFOA m_osvi;

private:
    void SetParseDefaults();
    void FailParse(LPCSTR lpszMessage);
    void RunPrinterStep(LPCSTR lpszPrinter);
    void WriteJobFields(DEVMODEA& dm) const;

    LONG FindBackwardStart();
    void CloseLayer(CString& strBase, CString& strOver, CString& strLayer);
    void FinishLine(CString& strBase, CString& strOver, CString& strLayer);

    // For each stored line, the position of its layer separator or -1.
    int m_nLayerSep[MAX_LINES];
    // Where each page read forward began, by page number - 1.
    std::vector<LONG> m_pageStarts;
    // The page held ended at a SUB: the text has no later page.
    BOOL m_bTextEnded;
    // The text's bytes the reader's windows are taken from.
    CTextCache m_textCache;
};
