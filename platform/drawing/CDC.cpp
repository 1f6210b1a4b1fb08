/*
 * Wraps font and device-context handles in objects that delete what they own. A CDC passes state
 * changes such as mapping mode and font to its attribute context as well when that is a separate
 * one, so that measurements match what is drawn; drawing goes to the output context alone. Fonts
 * known only by handle get wrappers from one shared map, which CGdiObject::DeleteObject keeps free
 * of deleted handles.
 */
#include "CDC.h"

#include <map>
#include <memory>


BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // A refused handle stays the caller's; an object that already holds one must be detached or
    // deleted first.
    if (m_hObject || !hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

namespace {

// Wrappers that stand for a font handle without owning it.
struct BorrowedFont : CFont {
    // Empties the object before the base destructor runs, whose DeleteObject would otherwise
    // delete the borrowed handle.
    ~BorrowedFont() override { Detach(); }
};

std::map<HFONT, std::unique_ptr<BorrowedFont>>& FontWrappers()
{
    static std::map<HFONT, std::unique_ptr<BorrowedFont>> wrappers;
    return wrappers;
}

} // namespace

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // A wrapper of a deleted handle must never stand for a later object
    // that happens to get the same handle.
    HGDIOBJ h = Detach();
    // When this object is itself a wrapper from the map, erasing destroys it, so nothing after
    // this line may touch a member; h is a local copy.
    FontWrappers().erase(h);
    return ::DeleteObject(h);
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename)
{
    return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

// Gives the same wrapper for the same handle until that handle is deleted through CGdiObject. The
// map owns it, so callers must not delete the pointer.
CFont* CFont::FromHandle(HFONT hFont)
{
    if (!hFont)
        return nullptr;
    auto& wrapper = FontWrappers()[hFont];
    if (!wrapper) {
        wrapper = std::make_unique<BorrowedFont>();
        wrapper->m_hObject = hFont;
    }
    return wrapper.get();
}

CDC::~CDC()
{
    // In a destructor the virtual ReleaseAttribDC resolves to the version in CDC, not to an
    // override in a derived class.
    DeleteDC();
}

BOOL CDC::Attach(HDC hDC)
{
    if (m_hDC || !hDC)
        return FALSE;
    ReleaseAttribDC();
    m_hDC = m_hAttribDC = hDC;
    m_hOwnedDC = m_hOwnedAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    // Must come while m_hDC is still set: ReleaseAttribDC compares the two handles, and with m_hDC
    // cleared it would delete the shared context about to be handed out.
    ReleaseAttribDC();
    HDC h = m_hDC;
    m_hDC = m_hOwnedDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    ReleaseAttribDC();
    HDC hDC = m_hDC;
    // OwnsDC reads the handles cleared on the next line, so the answer is taken first. A borrowed
    // context is let go and still gives TRUE.
    const BOOL bOwned = OwnsDC();
    m_hDC = m_hOwnedDC = nullptr;
    if (!hDC)
        return FALSE;
    return bOwned ? ::DeleteDC(hDC) : TRUE;
}

void CDC::SetAttribDC(HDC hDC)
{
    // This also clears m_hOwnedAttribDC, which leaves the new context marked as borrowed.
    ReleaseAttribDC();
    m_hAttribDC = hDC;
}

void CDC::ReleaseAttribDC()
{
    // A context shared with the output side is left for DeleteDC, so it is not deleted twice.
    if (OwnsAttribDC() && m_hAttribDC != m_hDC)
        ::DeleteDC(m_hAttribDC);
    m_hAttribDC = m_hOwnedAttribDC = nullptr;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT previous{0, 0};
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ::SetViewportOrgEx(m_hAttribDC, x, y, nullptr);
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return CPoint(previous.x, previous.y);
}

BOOL CDC::CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const DEVMODEA* lpInitData)
{
    return Attach(::CreateDCA(lpszDriverName, lpszDeviceName, lpszOutput, lpInitData));
}

int CDC::SetMapMode(int nMapMode)
{
    int nPrevious = 0;
    // With one shared context only the second call runs; setting it twice would return the new
    // mode as the previous one. With two, the attribute context's previous mode is returned.
    if (m_hDC != m_hAttribDC)
        nPrevious = ::SetMapMode(m_hDC, nMapMode);
    if (m_hAttribDC)
        nPrevious = ::SetMapMode(m_hAttribDC, nMapMode);
    return nPrevious;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    if (!pFont)
        return nullptr;
    HGDIOBJ hPrevious = nullptr;
    if (m_hDC != m_hAttribDC)
        hPrevious = ::SelectObject(m_hDC, pFont->m_hObject);
    if (m_hAttribDC)
        hPrevious = ::SelectObject(m_hAttribDC, pFont->m_hObject);
    // The previous font comes back as a wrapper that does not own it, or null when there was none.
    return CFont::FromHandle(hPrevious);
}

BOOL CDC::TextOut(int x, int y, LPCSTR lpszString, int nCount)
{
    return ::TextOutA(m_hDC, x, y, lpszString, nCount);
}

int CDC::SetBkMode(int nBkMode)
{
    // The attribute context goes first here, so the value returned is the output context's
    // previous mode, unlike in SetMapMode.
    if (m_hDC != m_hAttribDC)
        ::SetBkMode(m_hAttribDC, nBkMode);
    return ::SetBkMode(m_hDC, nBkMode);
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    if (m_hDC != m_hAttribDC)
        ::SetTextColor(m_hAttribDC, crColor);
    return ::SetTextColor(m_hDC, crColor);
}

HPALETTE CDC::SelectPalette(HPALETTE hPalette, BOOL bForceBackground)
{
    return ::SelectPalette(m_hDC, hPalette, bForceBackground);
}

UINT CDC::RealizePalette()
{
    return ::RealizePalette(m_hDC);
}

int CDC::StretchDIBits(int x, int y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                       const void* lpBits, const BITMAPINFO* lpBitsInfo, UINT nUsage, DWORD dwRop)
{
    return ::StretchDIBits(m_hDC, x, y, nWidth, nHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, lpBits, lpBitsInfo, nUsage,
                           dwRop);
}
