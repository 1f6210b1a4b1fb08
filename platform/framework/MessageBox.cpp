/*
 * Sends what the program has to say to one of three places, picked on each call: the print
 * server's log in a filter job, a window when one can be used, else standard error. Boxes pass
 * through ShowBox, which calls the observer first; AfxMessageBox and MessageBoxA record a failure
 * before that, while information boxes, warnings and job notes record none. Warnings and notes
 * bypass ShowBox, so the observer does not see them.
 */
#include "MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "CFrameWnd.h"
#include "../spool/FilterMode.h"
#include "FrameworkIds.h"
#include "../system/Resources.h"
#include "../system/RunStatus.h"
#include "../system/ServerLines.h"
#include "WindowSystem.h"

namespace {

// What sees every box shown: only the tests set one (Testing.h).
using MessageObserver = std::function<void(const CString& caption, const CString& text)>;

MessageObserver& Observer()
{
    static MessageObserver observer;
    return observer;
}

// A print server logs its filter's standard error by the prefix of each
// line: every line of the message carries it.
void WriteServerLines(const char* pszPrefix, const CString& strCaption, const CString& strText)
{
    // Caption "Lumo" and text "No paper" give "Lumo: No paper"; an empty caption leaves no stray
    // ": " in front.
    std::string text = strCaption.IsEmpty() ? std::string() : std::string(strCaption) + ": ";
    text += static_cast<LPCSTR>(strText);
    AfxWriteServerLines(pszPrefix, text);
}

int ShowBox(LPCSTR caption, LPCSTR text, UINT nType)
{
    const CString strCaption(caption);
    const CString strText(text);
    if (Observer())
        Observer()(strCaption, strText);
    if (AfxGetFilterJob()) {
        // The mask 0xF0 keeps the icon bits of nType, so button flags do not affect the level.
        WriteServerLines((nType & 0xF0) == MB_ICONINFORMATION ? "INFO" : "ERROR", strCaption, strText);
        return IDOK;
    }
    // Without a display nothing is loaded to find that out.
    CWindowSystem* pSystem = AfxMayHaveDisplay() ? AfxGetWindowSystem() : nullptr;
    if (!pSystem || !pSystem->HasDisplay()) {
        std::fprintf(stderr, "%s: %s\n", static_cast<LPCSTR>(strCaption), static_cast<LPCSTR>(strText));
        std::fflush(stderr);
        return IDOK;
    }
    pSystem->ShowMessageBox(strCaption, strText, (nType & 0xF0) == MB_ICONINFORMATION);
    return IDOK;
}

CString AppTitle()
{
    const CString strTitle = AfxLoadString(AFX_IDS_APP_TITLE);
    return strTitle.IsEmpty() ? CString("Lumo") : strTitle;
}

} // namespace

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT /*nIDHelp*/)
{
    AfxRecordFailure();
    // The warning bits are OR-ed in, so even a caller passing MB_ICONINFORMATION ends with 0x40 |
    // 0x30 = 0x70, which ShowBox does not take for information.
    return ShowBox(AppTitle(), lpszText, nType | MB_ICONEXCLAMATION);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    return AfxMessageBox(AfxLoadString(nIDPrompt), nType, nIDHelp);
}

int MessageBoxA(HANDLE /*hWnd*/, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    AfxRecordFailure();
    return ShowBox(lpCaption, lpText, uType);
}

int AfxShowInformation(LPCSTR lpszText)
{
    return ShowBox(AppTitle(), lpszText, MB_ICONINFORMATION);
}

// Declared for the tests in Testing.h, which the product never includes.
void AfxSetMessageObserver(MessageObserver observer)
{
    Observer() = std::move(observer);
}

void AfxWriteWarning(LPCSTR lpszText)
{
    if (AfxGetFilterJob()) {
        WriteServerLines("WARNING", AppTitle(), lpszText ? lpszText : "");
        return;
    }
    std::fprintf(stderr, "Lumo: %s\n", lpszText ? lpszText : "");
    std::fflush(stderr);
}

void AfxShowJobNote(LPCSTR lpszText)
{
    const std::string text(lpszText ? lpszText : "");
    if (AfxGetFilterJob()) {
        if (!text.empty())
            WriteServerLines("INFO", AppTitle(), text.c_str());
        return;
    }
    // The pane gets a single line, so "a\nb" becomes "a; b". Empty text must still reach
    // SetJobNote, since that is what clears the pane.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); pFrame && pFrame->IsWindowVisible()) {
        std::string line = text;
        for (size_t n = line.find('\n'); n != std::string::npos; n = line.find('\n', n))
            line.replace(n, 1, "; ");
        pFrame->SetJobNote(line.c_str());
        return;
    }
    for (size_t nStart = 0; nStart < text.size();) {
        // The last line has no newline: find then returns npos, which min cuts to the text's size.
        // For "a\nb" the passes cover 0 to 1 and 2 to 3; nStart becomes 4 and the loop ends.
        const size_t nEnd = std::min(text.find('\n', nStart), text.size());
        std::fprintf(stderr, "Lumo: %s\n", text.substr(nStart, nEnd - nStart).c_str());
        nStart = nEnd + 1;
    }
    std::fflush(stderr);
}
