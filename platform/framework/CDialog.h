// Modal dialogs made from a dialog template of the resources.
#pragma once

#include "CWnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Shows the dialog until the user closes it: IDOK or IDCANCEL. Where no
    // one can answer a dialog, IDCANCEL at once.
    virtual int DoModal();
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);

    UINT m_nIDHelp;

protected:
    CWindowPeer* CreatePeer(CWindowSystem& system) override;

private:
    CWnd* m_pParentWnd;
    int m_nResult = IDCANCEL;
};
