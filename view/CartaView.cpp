/*
 * Gives the view its starting state and its link to the framework: the runtime class, and a
 * message map that sends the print commands to CView's handlers. The page painter calls
 * GetLayerSeparator for each line it draws, to learn where bold text begins.
 */
#include "CartaView.h"

#include <cstring>

#include "../platform/framework/CPrintInfo.h"
#include "../platform/framework/FrameworkIds.h"

CCartaView::CCartaView()
    : m_nCopies(1), m_nOrientation(1), m_bOemCharset(FALSE), m_bAnsiCharset(FALSE), m_nWeight(400),
      m_bItalic(0), m_bAutoPitch(FALSE), m_nPitch(0), m_nCpi(0), m_nLpi(0), m_nBmpX(0), m_nBmpY(0),
      m_nBmpCx(0), m_nBmpCy(0), m_bBatch(FALSE), m_bOptionsRead(FALSE), m_bTextOpen(FALSE),
      m_nTextLength(0), m_nPagePos(0), m_nPage(0), m_nLines(0), m_nPageLines(MAX_LINES), m_bUtf8Text(FALSE),
      m_nFitColumns(0), m_nMaxColumns(0), m_nToPage(CPrintInfo::OPEN_END), m_bWinNT(FALSE), m_osvi{}, m_bTextEnded(FALSE),
      m_bEncodingChecked(TRUE), m_nPlainTextTo(0),
      m_nNotedPages(0), m_nWideLines(0), m_nUnmappedChars(0), m_nPageWideLines(0), m_nPageUnmappedChars(0)
{
    // Every setting holds its parse default from the start, so nothing is
    // read unset when a parse ends early.
    std::strcpy(m_szFaceName, "Courier New");
    // An empty C string, so the buffer can be read as text before any options are stored.
    m_szOptionText[0] = '\0';
    m_lines.SetSize(MAX_LINES);
    // Position 0 is a real separator position, so a plain line needs -1, which the painter's
    // character index never equals.
    for (int& nSep : m_nLayerSep)
        nSep = -1;
}

CCartaView::~CCartaView() = default;

int CCartaView::GetLayerSeparator(int nLine) const
{
    // Slots from m_nLines on do not belong to the page held, so they answer as plain lines.
    return nLine >= 0 && nLine < m_nLines ? m_nLayerSep[nLine] : -1;
}

const CRuntimeClass* CCartaView::GetThisClass()
{
    static const CRuntimeClass runtimeClass = AfxMakeRuntimeClass<CCartaView>("CCartaView");
    return &runtimeClass;
}

const CRuntimeClass* CCartaView::GetRuntimeClass() const
{
    return GetThisClass();
}

const AFX_MSGMAP* CCartaView::GetThisMessageMap()
{
    static constexpr AFX_MSGMAP_ENTRY entries[] = {
        MapCommand<&CView::OnFilePrint>(ID_FILE_PRINT),
        MapCommand<&CView::OnFilePrint>(ID_FILE_PRINT_DIRECT),
        MapCommand<&CView::OnFilePrintPreview>(ID_FILE_PRINT_PREVIEW),
    };
    // Commands missing from the entries are looked up next in CScrollView's map.
    static const AFX_MSGMAP map{CScrollView::GetThisMessageMap(), entries};
    return &map;
}

const AFX_MSGMAP* CCartaView::GetMessageMap() const
{
    return GetThisMessageMap();
}
