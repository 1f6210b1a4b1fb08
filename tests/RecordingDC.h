// A context that draws nothing and records every graphics call made on it,
// in logical units, for tests. Its device has the given resolution and
// printable area.
#pragma once

#include <string>
#include <vector>

#include "platform/drawing/DeviceContext.h"

struct RecordedCall {
    enum Op {
        setMapMode,
        selectFont,
        textOut,
        setBkMode,
        setTextColor,
        stretchDIBits,
        selectPalette,
        realizePalette,
        startDoc,
        startPage,
        endPage,
        endDoc,
        abortDoc
    };
    explicit RecordedCall(Op o, int mode = 0) : op(o), nMapMode(mode) {}
    Op op;
    int nMapMode = 0;
    POINT pt{};   // logical position (text, bitmap destination)
    SIZE size{};  // bitmap destination size
    SIZE source{}; // bitmap source size
    ULONGLONG nBitsId = 0; // bitmap: the id its owner gave its bytes
    LOGFONTA font{};
    int nValue = 0;
    std::string strText;
};

HDC AfxCreateRecordingDC(int nDpi, int nWidthMm, int nHeightMm);
// The calls recorded so far on a recording context; none for another context.
const std::vector<RecordedCall>& AfxGetRecordedCalls(HDC hdc);
// Makes GetTextMetricsA on a recording context report this average width
// (logical units) instead of the requested one; 0 restores the default.
void AfxSetRecordedAveCharWidth(HDC hdc, int nWidth);
// Makes StartDoc on a recording context fail, as a printer that cannot
// start a job does.
void AfxSetRecordedStartDocFails(HDC hdc, BOOL bFails);
