// The view as a print job sees it: text opened and measured, reader at the
// start; and the page loop of a job.
#pragma once

#include <string>

#include "platform/drawing/CDC.h"
#include "platform/framework/CPrintInfo.h"
#include "view/CartaView.h"

// Opens the text, trims its tail and puts the reader at the first page.
inline bool OpenText(CCartaView& view, const std::string& path)
{
    if (!view.m_fileText.Open(path.c_str(), CFile::modeRead))
        return false;
    view.TrimTextTail();
    view.m_nPagePos = 0;
    view.m_nPage = 0;
    view.m_fileText.Seek(0, CFile::begin);
    return true;
}

// Prints pages from 1 until the painter says the job is over.
inline void PrintPages(CCartaView& view, CDC& dc, CPrintInfo& info)
{
    for (info.m_nCurPage = 1; info.m_bContinuePrinting; ++info.m_nCurPage) {
        dc.StartPage();
        view.OnPrint(&dc, &info);
        dc.EndPage();
    }
}
