// The recording context: it overrides the graphics calls of a context, keeps
// them, and lets the context's own state follow as it would.
#include "RecordingDC.h"

#include <memory>

#include "platform/drawing/DeviceBackend.h"
#include "platform/drawing/GdiObject.h"

namespace {

// State changes (map mode, font, colours, palette) are recorded and then passed on to
// DeviceContext, so later calls find them in force. TextOut, StretchDIBits and the job calls are
// answered here and go no further.
class RecordingDevice : public DeviceContext {
public:
    // The size is in device units: 210 mm at 254 dpi is 210 * 254 / 25.4 = 2100. It stays a
    // double, so the fraction at other resolutions is kept.
    RecordingDevice(int nDpi, int nWidthMm, int nHeightMm)
        : m_dpi(nDpi), m_size{nWidthMm * nDpi / 25.4, nHeightMm * nDpi / 25.4} {}

    double DpiX() const override { return m_dpi; }
    double DpiY() const override { return m_dpi; }
    DSIZE PrintableSize() const override { return m_size; }

    int SetMapMode(int iMode) override
    {
        // A mode outside this range leaves no record, yet DeviceContext still receives it and
        // decides what is returned.
        if (iMode >= MM_TEXT && iMode <= MM_TWIPS)
            calls.push_back(RecordedCall(RecordedCall::setMapMode, iMode));
        return DeviceContext::SetMapMode(iMode);
    }
    HGDIOBJ SelectFont(HGDIOBJ h) override
    {
        RecordedCall call(RecordedCall::selectFont);
        // The font's description is copied into the record, so it can still be read once the font
        // itself is gone.
        GetLogFont(h, &call.font);
        calls.push_back(call);
        return DeviceContext::SelectFont(h);
    }
    int SetBkMode(int iMode) override
    {
        RecordedCall call(RecordedCall::setBkMode);
        call.nValue = iMode;
        calls.push_back(call);
        return DeviceContext::SetBkMode(iMode);
    }
    COLORREF SetTextColor(COLORREF color) override
    {
        RecordedCall call(RecordedCall::setTextColor);
        call.nValue = static_cast<int>(color);
        calls.push_back(call);
        return DeviceContext::SetTextColor(color);
    }
    BOOL TextOut(int x, int y, LPCSTR lpString, int c) override
    {
        RecordedCall call(RecordedCall::textOut);
        call.pt = {x, y};
        // hFont is the font in force now, so a run of text carries its own font and a reader need
        // not look back for the last selectFont.
        GetLogFont(hFont, &call.font);
        // The length comes from c alone: the string need not end in a null.
        call.strText.assign(lpString, static_cast<size_t>(c));
        calls.push_back(call);
        return TRUE;
    }
    BOOL GetTextMetrics(TEXTMETRICA& tm) override
    {
        if (!DeviceContext::GetTextMetrics(tm))
            return FALSE;
        // A width set by the test replaces the measured one, as if the system had supplied a wider
        // or narrower font; 0 keeps the measured width.
        if (nAveCharWidth > 0)
            tm.tmAveCharWidth = nAveCharWidth;
        return TRUE;
    }
    int StretchDIBits(int xDest, int yDest, int cxDest, int cyDest, const DIBSOURCE& source) override
    {
        RecordedCall call(RecordedCall::stretchDIBits);
        call.pt = {xDest, yDest};
        call.size = {cxDest, cyDest};
        call.source = {source.cxSrc, source.cySrc};
        call.nBitsId = source.nBitsId;
        calls.push_back(call);
        // Reports every source row as copied, which a caller takes as success.
        return source.cySrc;
    }
    HPALETTE SelectPalette(HPALETTE hPal, BOOL bForceBkgd) override
    {
        RecordedCall call(RecordedCall::selectPalette);
        call.nValue = bForceBkgd;
        calls.push_back(call);
        return DeviceContext::SelectPalette(hPal, bForceBkgd);
    }
    UINT RealizePalette() override
    {
        calls.push_back(RecordedCall(RecordedCall::realizePalette));
        return DeviceContext::RealizePalette();
    }

    int StartDoc(const DOCINFOA* lpdi) override
    {
        RecordedCall call(RecordedCall::startDoc);
        if (lpdi && lpdi->lpszDocName)
            call.strText = lpdi->lpszDocName;
        // Recorded before the outcome is decided, so a refused StartDoc still shows in the list.
        // m_bInJob then stays as it was, and without a job the page calls return -1.
        calls.push_back(call);
        if (bStartDocFails)
            return -1;
        m_bInJob = true;
        return 1;
    }
    int StartPage() override { return JobCall(RecordedCall::startPage); }
    int EndPage() override { return JobCall(RecordedCall::endPage); }
    int EndDoc() override
    {
        // JobCall reads m_bInJob, so the flag is cleared only afterwards; the other order would
        // make EndDoc fail for a job under way.
        const int n = JobCall(RecordedCall::endDoc);
        m_bInJob = false;
        return n;
    }
    int AbortDoc() override
    {
        // Unlike JobCall, an abort outside a job leaves no record: an abortDoc in the list means a
        // job was open.
        if (!m_bInJob)
            return -1;
        calls.push_back(RecordedCall(RecordedCall::abortDoc));
        m_bInJob = false;
        return 1;
    }
    // Accepts the new mode but applies nothing: resolution and sheet size stay as constructed.
    BOOL Reset(const DEVMODEA&) override { return TRUE; }

    void DrawGlyphs(const GLYPHRUN&, COLORREF) override {}
    void FillRect(const DRECT&, COLORREF) override {}
    void DrawDib(const DRECT&, const DIBSOURCE&) override {}

    std::vector<RecordedCall> calls;
    int nAveCharWidth = 0;
    bool bStartDocFails = false;

private:
    int JobCall(RecordedCall::Op op)
    {
        calls.push_back(RecordedCall(op));
        return m_bInJob ? 1 : -1;
    }

    double m_dpi;
    DSIZE m_size;
    bool m_bInJob = false;
};

// Null when the handle belongs to another kind of context, which the functions below test for.
RecordingDevice* Recording(HDC hdc)
{
    return dynamic_cast<RecordingDevice*>(AfxFindDC(hdc));
}

} // namespace

HDC AfxCreateRecordingDC(int nDpi, int nWidthMm, int nHeightMm)
{
    return AfxAddDC(std::make_unique<RecordingDevice>(nDpi, nWidthMm, nHeightMm));
}

// The reference is to the device's own list: it grows with later calls, and must be copied if it
// is needed after the context is gone.
const std::vector<RecordedCall>& AfxGetRecordedCalls(HDC hdc)
{
    static const std::vector<RecordedCall> none;
    RecordingDevice* device = Recording(hdc);
    return device ? device->calls : none;
}

void AfxSetRecordedAveCharWidth(HDC hdc, int nWidth)
{
    if (RecordingDevice* device = Recording(hdc))
        device->nAveCharWidth = nWidth;
}

void AfxSetRecordedStartDocFails(HDC hdc, BOOL bFails)
{
    if (RecordingDevice* device = Recording(hdc))
        device->bStartDocFails = bFails != FALSE;
}
