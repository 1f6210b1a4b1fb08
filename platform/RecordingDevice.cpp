// A context that records every call and draws nothing, for tests.
#include "DeviceBackend.h"

#include <memory>

namespace {

class RecordingDevice : public DeviceContext {
public:
    RecordingDevice(int nDpi, int nWidthMm, int nHeightMm)
        : m_dpi(nDpi), m_size(nWidthMm * nDpi / 25.4, nHeightMm * nDpi / 25.4) {}

    double DpiX() const override { return m_dpi; }
    double DpiY() const override { return m_dpi; }
    QSizeF PrintableSize() const override { return m_size; }
    void DrawText(const QPointF&, const QString&, const RealizedFont&, bool) override {}
    void DrawImage(const QRectF&, const QImage&) override {}
    std::vector<RecordedCall>* Log() override { return &m_calls; }

private:
    double m_dpi;
    QSizeF m_size;
    std::vector<RecordedCall> m_calls;
};

} // namespace

HDC AfxCreateRecordingDC(int nDpi, int nWidthMm, int nHeightMm)
{
    return AfxAddDC(std::make_unique<RecordingDevice>(nDpi, nWidthMm, nHeightMm));
}

const std::vector<RecordedCall>& AfxGetRecordedCalls(HDC hdc)
{
    static const std::vector<RecordedCall> none;
    DeviceContext* const dc = AfxFindDC(hdc);
    auto* log = dc ? dc->Log() : nullptr;
    return log ? *log : none;
}

void AfxSetRecordedAveCharWidth(HDC hdc, int nWidth)
{
    if (DeviceContext* const dc = AfxFindDC(hdc))
        dc->nAveCharWidthOverride = nWidth;
}
