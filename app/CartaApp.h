// The application: chooses from the command line how the program runs.
#pragma once

#include "../platform/framework/CCmdTarget.h"
#include "../platform/framework/CWinApp.h"

class CCartaApp : public CWinApp {
public:
    CCartaApp();

    BOOL InitInstance() override;
    // Tests the printer named after "/pt" on the command line.
    void HandlePrintTo();
    void ShowAboutBox();
    void DisableCommand(CCmdUI* pCmdUI);

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;
};

extern CCartaApp theApp;
