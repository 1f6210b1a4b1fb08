// The character grid of a painted page: the cell every character fills and
// the distance between lines, in twips, and the fonts' character set.
#pragma once

#include "../platform/system/Types.h"

struct CCharGrid {
    int nCellWidth;
    int nLineHeight;
    BYTE nCharSet;
};

// The page painter warns about a too-wide font at most once per run.
extern BOOL g_bFontWarningShown;
// Without a window to show it on, the warning is written on standard error,
// once per run.
extern BOOL g_bFontWarningWritten;

// How far, in whole percent of the requested width, the obtained width lies
// from it: positive when the font came out wider.
int FontDeviation(int nRequested, int nObtained);

// The page painter warns only about a font at least 6 % wider, once per run;
// the screen view about any difference, at every paint.
BOOL PainterWarnsAbout(int nDeviation);
BOOL ScreenWarnsAbout(int nDeviation);
