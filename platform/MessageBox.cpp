/*
 * Message boxes here never wait for an answer: the text goes to the observer, if one is set, then
 * to stderr, and the result is IDOK whatever buttons were asked for. Warnings go to stderr only,
 * past the observer.
 */
#include "MessageBox.h"

#include <cstdio>

namespace {

MessageObserver& Observer()
{
    static MessageObserver observer;
    return observer;
}

int ShowBox(LPCSTR caption, LPCSTR text)
{
    const CString strCaption(caption);
    const CString strText(text);
    if (Observer())
        Observer()(strCaption, strText);
    std::fprintf(stderr, "%s: %s\n", static_cast<LPCSTR>(strCaption), static_cast<LPCSTR>(strText));
    std::fflush(stderr);
    return IDOK;
}

} // namespace

int AfxMessageBox(LPCSTR lpszText, UINT /*nType*/, UINT /*nIDHelp*/)
{
    return ShowBox("Lumo", lpszText);
}

int MessageBoxA(HANDLE /*hWnd*/, LPCSTR lpText, LPCSTR lpCaption, UINT /*uType*/)
{
    return ShowBox(lpCaption, lpText);
}

// Replaces the previous observer; an empty one stops the notifications.
void AfxSetMessageObserver(MessageObserver observer)
{
    Observer() = std::move(observer);
}

void AfxWriteWarning(LPCSTR lpszText)
{
    std::fprintf(stderr, "Lumo: %s\n", lpszText ? lpszText : "");
    std::fflush(stderr);
}
