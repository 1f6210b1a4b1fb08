// How fast the print preview answers its user on a long report: the time
// from start to the first page painted, a step to the next page, and a jump
// to the last page (which the preview must find by reading the text), back
// to the first, a page chosen directly in the middle, End again after a
// step from the first page, and steps to the next page among the last ones.
// Each is wall time, then the processor time the program took: on a shared
// machine the second says what the program itself costs.
//   lumo_preview_bench REPORT [STEPS]
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "app/AppRun.h"

namespace {

// Processor time of the whole process so far, in milliseconds.
double CpuMs()
{
    return static_cast<double>(std::clock()) * 1e3 / CLOCKS_PER_SEC;
}

} // namespace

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
    double endStepMaxMs = 0, endStepCpu = 0;
    double firstCpu = 0, stepCpu = 0, lastCpu = 0, backCpu = 0, homeCpu = 0, middleCpu = 0, againCpu = 0;
    UINT nLast = 0;
    const int status = RunLumo({argv[1]}, [&] {
        // The first page was painted before the program waited for its user.
        firstMs = clock.nsecsElapsed() / 1e6;
        firstCpu = CpuMs();
        CPreviewView* pPreview = Preview();
        if (!pPreview) {
            PostQuitMessage(1);
            return;
        }
        double cpu = CpuMs();
        for (int i = 0; i < nSteps; ++i) {
            QElapsedTimer step;
            step.start();
            MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_NEXT, CN_MENU));
            const double ms = step.nsecsElapsed() / 1e6;
            stepSumMs += ms;
            stepMaxMs = std::max(stepMaxMs, ms);
        }
        stepCpu = (CpuMs() - cpu) / nSteps;
        // The processor time since the last mark.
        const auto since = [&cpu] {
            const double now = CpuMs();
            return now - std::exchange(cpu, now);
        };
        QElapsedTimer jump;
        cpu = CpuMs();
        jump.start();
        pPreview->OnLastPage();
        lastMs = jump.nsecsElapsed() / 1e6;
        lastCpu = since();
        nLast = pPreview->GetCurrentPage();
        jump.restart();
        MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_PREV, CN_MENU));
        backMs = jump.nsecsElapsed() / 1e6;
        backCpu = since();
        jump.restart();
        pPreview->OnFirstPage();
        homeMs = jump.nsecsElapsed() / 1e6;
        homeCpu = since();
        jump.restart();
        pPreview->SetCurrentPage(nLast / 2);
        middleMs = jump.nsecsElapsed() / 1e6;
        middleCpu = since();
        pPreview->OnFirstPage();
        MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_NEXT, CN_MENU));
        since();
        jump.restart();
        pPreview->OnLastPage();
        againMs = jump.nsecsElapsed() / 1e6;
        againCpu = since();
        // Next page among the last pages of the text.
        pPreview->SetCurrentPage(nLast > 5 ? nLast - 5 : 1);
        since();
        for (int i = 0; i < 4; ++i) {
            QElapsedTimer step;
            step.start();
            MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_NEXT, CN_MENU));
            endStepMaxMs = std::max(endStepMaxMs, step.nsecsElapsed() / 1e6);
        }
        endStepCpu = since() / 4;
        PostQuitMessage(0);
    });
    std::printf("first page painted after start:  %8.1f ms  cpu %6.1f ms\n", firstMs, firstCpu);
    std::printf("next page, mean of %-3d:          %8.1f ms  cpu %6.1f ms (max %.1f ms)\n", nSteps,
                stepSumMs / nSteps, stepCpu, stepMaxMs);
    std::printf("jump to the last page (%6u):  %8.1f ms  cpu %6.1f ms\n", nLast, lastMs, lastCpu);
    std::printf("previous page from the last:     %8.1f ms  cpu %6.1f ms\n", backMs, backCpu);
    std::printf("back to the first page:          %8.1f ms  cpu %6.1f ms\n", homeMs, homeCpu);
    std::printf("page %-6u chosen directly:      %8.1f ms  cpu %6.1f ms\n", nLast / 2, middleMs, middleCpu);
    std::printf("End again, after Home and Next:  %8.1f ms  cpu %6.1f ms\n", againMs, againCpu);
    std::printf("next page among the last, max:   %8.1f ms  cpu %6.1f ms (mean)\n", endStepMaxMs, endStepCpu);
    return status;
}
