/*
 * Runs a modal dialog: DoModal gets the peer, calls OnInitDialog and then Exec, while EndDialog
 * stores the result and tells the peer.
 */
#include "CDialog.h"

#include "WindowSystem.h"

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CWindowPeer* CDialog::CreatePeer(CWindowSystem& system)
{
    return system.CreateDialogPeer(*this, m_pParentWnd);
}

int CDialog::DoModal()
{
    CWindowSystem* pSystem = AfxGetWindowSystem();
    if (!pSystem || !pSystem->CanRunDialogs())
        return IDCANCEL;
    m_hWnd = this;
    auto* pPeer = static_cast<CDialogPeer*>(GetPeer());
    // IDCANCEL remains the answer when there is no peer or OnInitDialog refuses, unless EndDialog
    // sets another.
    m_nResult = IDCANCEL;
    if (pPeer && OnInitDialog())
        pPeer->Exec();
    const int nResult = m_nResult;
    DestroyWindow();
    return nResult;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult)
{
    m_nResult = nResult;
    // Made by CreatePeer above.
    if (auto* pPeer = static_cast<CDialogPeer*>(GetPeerIfMade()))
        pPeer->Done(nResult);
}
