#include "../platform/framework/CWinApp.h"
#include "../platform/drawing/DeviceContext.h"
#include "../platform/framework/PrintDialog.h"
#include "../view/CartaView.h"

namespace {

// The record's device mode, locked, or null when it has none to change.
DEVMODEA* LockDevMode(PRINTDLG& pd)
{
    if (!pd.hDevNames || !pd.hDevMode || GlobalSize(pd.hDevMode) < sizeof(DEVMODEA))
        return nullptr;
    return static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
}

} // namespace

// An orientation the user chose in Print Setup wins over the job's for the
// rest of the run, so that the preview and the paper show what was chosen.
int CCartaView::GetJobOrientation() const
{
    const CWinApp* pApp = AfxGetApp();
    return pApp && pApp->m_nChosenOrientation ? pApp->m_nChosenOrientation : m_nOrientation;
}

// Orientation and copies go in as their low 16 bits.
void CCartaView::WriteJobFields(DEVMODEA& dm) const
{
    dm.dmOrientation = static_cast<short>(GetJobOrientation());
    dm.dmCopies = static_cast<short>(m_nCopies);
}

void CCartaView::ApplyJobToDevMode(PRINTDLG& pd)
{
    DEVMODEA* pDevMode = LockDevMode(pd);
    if (!pDevMode)
        return;
    WriteJobFields(*pDevMode);
    GlobalUnlock(pd.hDevMode);
}

void CCartaView::ResetPrinterDC(PRINTDLG& pd)
{
    DEVMODEA* pDevMode = LockDevMode(pd);
    if (!pDevMode)
        return;
    WriteJobFields(*pDevMode);
    ResetDCA(pd.hDC, pDevMode);
    GlobalUnlock(pd.hDevMode);
}
