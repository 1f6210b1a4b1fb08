/*
 * Holds the process's main window pointer, null until set, without owning it.
 */
#include "CView.h"

namespace {

CWnd*& MainWnd()
{
    static CWnd* pMainWnd = nullptr;
    return pMainWnd;
}

} // namespace

CWnd* AfxGetMainWnd()
{
    return MainWnd();
}

void AfxSetMainWnd(CWnd* pWnd)
{
    MainWnd() = pWnd;
}
