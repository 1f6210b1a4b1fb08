// A context whose output goes nowhere: it answers for its device and keeps
// its state, and neither text nor bitmaps are even prepared.
#include "DeviceBackend.h"

namespace {

class DiscardingDevice : public DeviceContext {
public:
    DiscardingDevice(int nDpi, int nWidthMm, int nHeightMm)
        : m_dpi(nDpi), m_size{nWidthMm * nDpi / 25.4, nHeightMm * nDpi / 25.4} {}

    double DpiX() const override { return m_dpi; }
    double DpiY() const override { return m_dpi; }
    DSIZE PrintableSize() const override { return m_size; }
    BOOL TextOut(int, int, LPCSTR, int) override { return TRUE; }
    int StretchDIBits(int, int, int, int, const DIBSOURCE& source) override { return source.cySrc; }
    void DrawGlyphs(const GLYPHRUN&, COLORREF) override {}
    void FillRect(const DRECT&, COLORREF) override {}
    void DrawDib(const DRECT&, const DIBSOURCE&) override {}

private:
    double m_dpi;
    DSIZE m_size;
};

} // namespace

HDC AfxCreateDiscardingDC(int nDpi, int nWidthMm, int nHeightMm)
{
    return AfxAddDC(std::make_unique<DiscardingDevice>(nDpi, nWidthMm, nHeightMm));
}
