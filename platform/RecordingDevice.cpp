// A context that records every call and draws nothing, for tests.
#include "DeviceBackend.h"

#include <memory>

namespace {

class RecordingDevice : public DeviceContext {
public:
    // The product is taken in int and divided in floating point, so the fraction is kept: 210 mm
    // at 300 dpi gives 63000 / 25.4, about 2480.3 units.
    RecordingDevice(int nDpi, int nWidthMm, int nHeightMm)
        : m_dpi(nDpi), m_size(nWidthMm * nDpi / 25.4, nHeightMm * nDpi / 25.4) {}

    double DpiX() const override { return m_dpi; }
    double DpiY() const override { return m_dpi; }
    QSizeF PrintableSize() const override { return m_size; }
    void DrawText(const QPointF&, const QString&, const RealizedFont&, bool) override {}
    void DrawImage(const QRectF&, const QImage&) override {}
    std::vector<RecordedCall>* Log() override { return &m_calls; }

    // Print jobs are recorded as the other calls are.
    int StartDoc(const DOCINFOA* lpdi) override
    {
        // The call is logged before the outcome is decided, so a start made to fail still shows in
        // the log with its document name.
        RecordedCall call(RecordedCall::startDoc);
        if (lpdi && lpdi->lpszDocName)
            call.strText = lpdi->lpszDocName;
        m_calls.push_back(call);
        // A failed start does not open a job: the page calls after it are logged but return -1.
        if (bStartDocFails)
            return -1;
        m_bInJob = true;
        return 1;
    }
    int StartPage() override { return JobCall(RecordedCall::startPage); }
    int EndPage() override { return JobCall(RecordedCall::endPage); }
    int EndDoc() override
    {
        // JobCall reads m_bInJob for its result, so the flag is cleared only afterwards; the other
        // way round a good EndDoc would return -1.
        const int n = JobCall(RecordedCall::endDoc);
        m_bInJob = false;
        return n;
    }
    int AbortDoc() override
    {
        // Unlike the calls that go through JobCall, an abort outside a job is not logged at all.
        if (!m_bInJob)
            return -1;
        m_calls.push_back(RecordedCall(RecordedCall::abortDoc));
        m_bInJob = false;
        return 1;
    }
    BOOL Reset(const DEVMODEA&) override { return TRUE; }

    bool bStartDocFails = false;

private:
    // Logs the call whether or not a job is open; only the return value tells the two apart.
    int JobCall(RecordedCall::Op op)
    {
        m_calls.push_back(RecordedCall(op));
        return m_bInJob ? 1 : -1;
    }

    bool m_bInJob = false;
    double m_dpi;
    QSizeF m_size;
    std::vector<RecordedCall> m_calls;
};

class DiscardingDevice : public RecordingDevice {
public:
    using RecordingDevice::RecordingDevice;
    // A null log makes AfxGetRecordedCalls answer with its empty list.
    std::vector<RecordedCall>* Log() override { return nullptr; }
    bool Discards() const override { return true; }
};

} // namespace

HDC AfxCreateDiscardingDC(int nDpi, int nWidthMm, int nHeightMm)
{
    return AfxAddDC(std::make_unique<DiscardingDevice>(nDpi, nWidthMm, nHeightMm));
}

HDC AfxCreateRecordingDC(int nDpi, int nWidthMm, int nHeightMm)
{
    return AfxAddDC(std::make_unique<RecordingDevice>(nDpi, nWidthMm, nHeightMm));
}

const std::vector<RecordedCall>& AfxGetRecordedCalls(HDC hdc)
{
    // Static because the function returns a reference, which must outlive the call when the handle
    // is unknown or keeps no log.
    static const std::vector<RecordedCall> none;
    DeviceContext* const dc = AfxFindDC(hdc);
    auto* log = dc ? dc->Log() : nullptr;
    return log ? *log : none;
}

void AfxSetRecordedStartDocFails(HDC hdc, BOOL bFails)
{
    if (auto* device = dynamic_cast<RecordingDevice*>(hdc))
        device->bStartDocFails = bFails != FALSE;
}

void AfxSetRecordedAveCharWidth(HDC hdc, int nWidth)
{
    if (DeviceContext* const dc = AfxFindDC(hdc))
        dc->nAveCharWidthOverride = nWidth;
}
