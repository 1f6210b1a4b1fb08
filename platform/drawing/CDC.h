// Device-context and font classes over the graphics calls. A CDC has an
// output context, where drawing goes, and an attribute context, which
// answers questions about the device; they are the same except in print
// preview, whose attribute context is the print dialog's printer context.
// A CDC deletes only the contexts it owns, never a borrowed one. Mapping
// mode, font selection and text output are virtual so that the preview
// context can scale them onto the screen.
#pragma once

#include "../system/CString.h"
#include "DeviceContext.h"
#include "Font.h"

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();

    HGDIOBJ m_hObject = nullptr;
};

class CFont : public CGdiObject {
public:
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename);
    operator HFONT() const { return m_hObject; }
    // A CFont standing for a handle it does not own.
    static CFont* FromHandle(HFONT hFont);
};

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Takes ownership of a context, used for output and attributes alike.
    BOOL Attach(HDC hDC);
    // Gives the output context up without deleting it, and lets the
    // attribute context go.
    HDC Detach();
    // Deletes the contexts this object owns and lets go of both; FALSE when
    // it had no output context.
    BOOL DeleteDC();
    // Answers device questions from another context, which stays its
    // owner's: this object never deletes it.
    virtual void SetAttribDC(HDC hDC);
    // Lets the attribute context go; it is deleted only when this object
    // owns it apart from the output context.
    virtual void ReleaseAttribDC();
    BOOL OwnsDC() const { return m_hDC && m_hDC == m_hOwnedDC; }
    BOOL OwnsAttribDC() const { return m_hAttribDC && m_hAttribDC == m_hOwnedAttribDC; }
    // A printer context for the named printer with this device mode.
    BOOL CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const DEVMODEA* lpInitData);

    virtual int SetMapMode(int nMapMode);
    virtual CFont* SelectObject(CFont* pFont);
    virtual BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }

    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    // Sets the viewport origin, in device units, on both contexts.
    CPoint SetViewportOrg(int x, int y);
    // TRUE for a printer's context and the print preview's.
    BOOL IsPrinting() const { return m_bPrinting; }
    int SetBkMode(int nBkMode);
    COLORREF SetTextColor(COLORREF crColor);
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC, nIndex); }
    BOOL GetTextMetrics(TEXTMETRICA* lpMetrics) const { return ::GetTextMetricsA(m_hAttribDC, lpMetrics); }
    int GetTextFace(int nCount, LPSTR lpszFacename) const { return ::GetTextFaceA(m_hAttribDC, nCount, lpszFacename); }
    void DPtoLP(POINT* lpPoints, int nCount = 1) const { ::DPtoLP(m_hAttribDC, lpPoints, nCount); }
    void DPtoLP(CRect* lpRect) const { ::DPtoLP(m_hAttribDC, lpRect->Points(), 2); }
    HPALETTE SelectPalette(HPALETTE hPalette, BOOL bForceBackground);
    UINT RealizePalette();
    int StretchDIBits(int x, int y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                      const void* lpBits, const BITMAPINFO* lpBitsInfo, UINT nUsage, DWORD dwRop);
    // The same, reading no more than the given sizes of image and info block,
    // with the id of those bytes when their owner gives one (AfxNewBitmapId).
    int StretchDIBits(int x, int y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                      const void* lpBits, size_t cbBits, const BITMAPINFO* lpBitsInfo, size_t cbInfo, UINT nUsage,
                      DWORD dwRop, ULONGLONG nBitsId = 0)
    {
        return ::AfxStretchDIBits(m_hDC, x, y, nWidth, nHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, lpBits, cbBits,
                                  lpBitsInfo, cbInfo, nUsage, dwRop, nBitsId);
    }

    int StartDoc(const DOCINFOA* lpDocInfo) { return ::StartDocA(m_hDC, lpDocInfo); }
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }
    int EndDoc() { return ::EndDoc(m_hDC); }
    int AbortDoc() { return ::AbortDoc(m_hDC); }

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;

private:
    // The contexts this object deletes. Ownership goes with the handle, so a
    // context put in m_hAttribDC any other way is never taken for its own.
    HDC m_hOwnedDC = nullptr;
    HDC m_hOwnedAttribDC = nullptr;
};
