// The view: holds the print-job settings, the paging state and the text
// extent, and does nearly all the work of a run.
#pragma once

#include <vector>

#include "../dib/Dib.h"
#include "../paging/LayerExtent.h"
#include "../paging/TextCache.h"
#include "../paging/TypedLayer.h"
#include "../platform/system/CFile.h"
#include "../platform/system/CString.h"
#include "../platform/system/CStringArray.h"
#include "../platform/framework/CView.h"
#include "../platform/system/Types.h"
#include "../platform/system/Version.h"
#include "CharGrid.h"

class CDC;
class CFont;
class CPrintInfo;
struct DEVMODEA;
struct PRINTDLGA;
struct TEXTMETRICA;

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
    // Reads page nPage, from its remembered start where there is one, else
    // stepping page by page; FALSE when it was read forward and no page
    // follows it, as ReadPage says.
    BOOL GoToPage(UINT nPage);
    void MergeOverstrike(CString& strBase, CString& strOver);
    // Where line i of the page held has its layer separator; -1 for a plain line.
    int GetLayerSeparator(int nLine) const;

    // Text extent. TrimTextTail returns FALSE, after its message, for a text
    // too large to be addressed by 32-bit offsets.
    BOOL TrimTextTail();
    void ScanLongestLine();
    // Whether the open text is read as UTF-8 (m_bUtf8Text): the whole text
    // is checked once.
    void ScanTextEncoding();
    // Leaves that check until a byte that it decides is about to be read.
    void DeferTextEncoding();

    // What fits the sheet. The lines of the grid that fit the printable
    // height of the DC's device, 1 to MAX_LINES (MAX_LINES for a device that
    // tells no height), and the columns that fit its width at this column
    // step (0 when either is unknown).
    int FitPageLines(CDC* pDC, const CCharGrid& grid) const;
    int FitColumns(CDC* pDC, int nColumnStep) const;
    // Sets the lines a page holds and the columns a line holds. A change
    // drops the remembered page starts, resets the reader to the start and
    // starts the job's notes over: pages never mix two limits. TRUE when
    // something changed.
    BOOL SetPaperFit(int nLines, int nColumns);
    // The job's notes of what did not fit (lines wider than the sheet,
    // characters the face's code page lacks): forgotten at the start of a
    // job, shown while a preview shows its pages and once at the job's end.
    void ResetJobNotes();
    // Says the job's notes (at its end) and starts the count again.
    void ShowJobNotes();
    CString JobNotesText() const;

    // Printer selection: the job's orientation and copies in the print
    // dialog record's device mode, and in its device context.
    void ApplyJobToDevMode(PRINTDLGA& pd);
    void ResetPrinterDC(PRINTDLGA& pd);
    // The orientation the job prints in: the one chosen in Print Setup, once
    // the user has chosen one, else the job's own.
    int GetJobOrientation() const;

    // Character grid and fonts.
    CCharGrid ComputeCharGrid(CDC* pDC) const;
    // The character set of the job's face, as the grid has it; known without a DC.
    BYTE GetTextCharSet() const;
    void CreateGridFont(CFont& font, const CCharGrid& grid, int nWeight, BOOL bUnderline) const;
    void ShowFontWarning(int nRequested, LPCSTR lpszFace, int nObtained, LPCSTR lpszObtainedFace) const;
    // The metrics of the font selected for the grid, after the warning when
    // its width strays from the cell: for the page painter (bPrinting) by
    // PainterWarnsAbout, once a run, for the screen by ScreenWarnsAbout.
    TEXTMETRICA CheckGridFont(CDC* pDC, const CCharGrid& grid, BOOL bPrinting) const;

    // Page painter.
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void DrawBackground(CDC* pDC);

    static constexpr int MAX_LINES = 100;
    static constexpr int PAGE_WINDOW = 20000;
    // Blocks the longest-line scan reads the text in.
    static constexpr UINT SCAN_READ = 1 << 18;
    static constexpr LONG SCAN_BLOCK = 1 << 19;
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
    // Lines a page holds: those that fit the sheet, at most MAX_LINES.
    int m_nPageLines;
    // The text is UTF-8 and read as the characters of the face's code page.
    BOOL m_bUtf8Text;
    // Columns a line holds on the sheet; 0 while not known.
    int m_nFitColumns;

    // Text extent.
    int m_nMaxColumns;

    // Last page of the job; 0xFFFF (CPrintInfo::OPEN_END) while the number
    // of pages is open, past page 65,535 too.
    UINT m_nToPage;
    BOOL m_bWinNT;
    OSVERSIONINFOA m_osvi;

private:
    void SetParseDefaults();
    void FailParse(LPCSTR lpszMessage);
    void RunPrinterStep(LPCSTR lpszPrinter);
    void WriteJobFields(DEVMODEA& dm) const;

    void TestOnePage(CPrintInfo* pInfo);
    BOOL FitPrinterSheet(HDC hPrinter);

    LONG FindBackwardStart();
    UINT KnownPagesUpTo(UINT nPage) const;
    LONG WholeWindow(const BYTE* window, LONG n, LONG nStart) const;
    // Before the n bytes at text offset nStart are read: the text's check,
    // if it was deferred and they hold a byte of 128 or more.
    void CheckEncodingBefore(const BYTE* p, LONG n, LONG nStart);
    // Cutting a page out of its window (PageCut.h): the reader's layers keep
    // their cells, the scan's only measure themselves.
    template <class Layer>
    LONG CutPage(const BYTE* window, LONG n, LONG nStart, BOOL bFullWindow, BOOL& bSub);
    template <class Layer>
    void CloseLayer(Layer& base, Layer& over, Layer& layer);
    template <class Layer>
    void AppendToLayer(Layer& layer, const BYTE* pText, LONG nCount, LONG nOffset);
    void FinishLine(CTypedLayer& base, CTypedLayer& over, CTypedLayer& layer);
    void FinishLine(CLayerExtent& base, CLayerExtent& over, CLayerExtent& layer);
    // Reads forward without building lines, up to page nPage at most and
    // never onto the text's last page; TRUE when it passed any page.
    BOOL SkipPages(UINT nPage);
    void NotePage();

    // For each stored line, the position of its layer separator or -1.
    int m_nLayerSep[MAX_LINES];
    // Where each page read forward since the reader started afresh began,
    // by page number - 1.
    std::vector<LONG> m_pageStarts;
    // The page held ended at a SUB: the text has no later page.
    BOOL m_bTextEnded;
    // The text's bytes the reader's windows are taken from; the scan
    // passes over pages in larger blocks, kept from one jump to the next.
    CTextCache m_textCache;
    CTextCache m_scanCache{SCAN_BLOCK};
    // m_bUtf8Text holds the check's answer; until then the text is known to
    // hold only bytes below 128 up to m_nPlainTextTo.
    BOOL m_bEncodingChecked;
    LONG m_nPlainTextTo;

    // The job's notes: the pages counted so far (each once, when first read
    // forward), the lines they hold that are wider than the sheet, and the
    // characters printed as '?'; and the same two counts of the page held.
    UINT m_nNotedPages;
    ULONGLONG m_nWideLines;
    ULONGLONG m_nUnmappedChars;
    int m_nPageWideLines;
    LONG m_nPageUnmappedChars;
};
