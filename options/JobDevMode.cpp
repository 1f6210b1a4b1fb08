#include <algorithm>
#include <climits>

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

// The copies go in as a count the field can hold, never wrapped around:
// fewer than one is one copy, more than it holds is the most it holds.
void CCartaView::WriteJobFields(DEVMODEA& dm) const
{
    dm.dmOrientation = static_cast<short>(GetJobOrientation());
    dm.dmCopies = static_cast<short>(std::clamp(m_nCopies, 1, static_cast<int>(SHRT_MAX)));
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
