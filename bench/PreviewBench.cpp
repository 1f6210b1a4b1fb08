// How fast the print preview answers its user on a long report: the time
// from start to the first page painted, a step to the next page, and a jump
// to the last page (which the preview must find by reading the text), back
// to the first, a page chosen directly in the middle, and End again after a
// step from the first page.
//   lumo_preview_bench REPORT [STEPS]
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppRun.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s REPORT [STEPS]\n", argv[0]);
        return 2;
    }
    const int nSteps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    QElapsedTimer clock;
    clock.start();
    double firstMs = 0, stepMaxMs = 0, stepSumMs = 0, lastMs = 0, backMs = 0, homeMs = 0, middleMs = 0, againMs = 0;
    UINT nLast = 0;
    const int status = RunLumo({argv[1]}, [&] {
        // The first page was painted before the program waited for its user.
        firstMs = clock.nsecsElapsed() / 1e6;
        CPreviewView* pPreview = Preview();
        if (!pPreview) {
            PostQuitMessage(1);
            return;
        }
        for (int i = 0; i < nSteps; ++i) {
            QElapsedTimer step;
            step.start();
            MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_NEXT, CN_MENU));
            const double ms = step.nsecsElapsed() / 1e6;
            stepSumMs += ms;
            stepMaxMs = std::max(stepMaxMs, ms);
        }
        QElapsedTimer jump;
        jump.start();
        pPreview->OnLastPage();
        lastMs = jump.nsecsElapsed() / 1e6;
        nLast = pPreview->GetCurrentPage();
        jump.restart();
        MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_PREV, CN_MENU));
        backMs = jump.nsecsElapsed() / 1e6;
        jump.restart();
        pPreview->OnFirstPage();
        homeMs = jump.nsecsElapsed() / 1e6;
        jump.restart();
        pPreview->SetCurrentPage(nLast / 2);
        middleMs = jump.nsecsElapsed() / 1e6;
        pPreview->OnFirstPage();
        MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_NEXT, CN_MENU));
        jump.restart();
        pPreview->OnLastPage();
        againMs = jump.nsecsElapsed() / 1e6;
        PostQuitMessage(0);
    });
    std::printf("first page painted after start: %8.1f ms\n", firstMs);
    std::printf("next page, mean of %d:          %8.1f ms (max %.1f ms)\n", nSteps, stepSumMs / nSteps, stepMaxMs);
    std::printf("jump to the last page (%u):   %8.1f ms\n", nLast, lastMs);
    std::printf("previous page from the last:     %8.1f ms\n", backMs);
    std::printf("back to the first page:          %8.1f ms\n", homeMs);
    std::printf("page %-6u chosen directly:      %8.1f ms\n", nLast / 2, middleMs);
    std::printf("End again, after Home and Next:  %8.1f ms\n", againMs);
    return status;
}
