// A view reading a text file written for the test, as the print preparation
// leaves it: file open, tail trimmed, reader at the start.
#pragma once

#include <string>
#include <vector>

#include "TestSupport.h"
#include "ViewSupport.h"
#include "view/CartaView.h"

class PagingFixture {
public:
    explicit PagingFixture(const std::string& text)
    {
        path = dir.Write("text.txt", text);
        OpenText(view, path);
    }

    void Restart()
    {
        view.m_nPagePos = 0;
        view.m_nPage = 0;
        view.m_fileText.Seek(0, CFile::begin);
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < view.m_nLines; ++i)
            lines.push_back(view.m_lines[i].str());
        return lines;
    }

    // Reads every page forward from the start; returns each page's lines.
    std::vector<std::vector<std::string>> AllPages()
    {
        Restart();
        std::vector<std::vector<std::string>> pages;
        BOOL more = TRUE;
        while (more) {
            const UINT before = view.m_nPage;
            more = view.ReadPage(TRUE);
            if (view.m_nPage == before)
                break;
            pages.push_back(Lines());
        }
        return pages;
    }

    TempDir dir;
    std::string path;
    CCartaView view;
};

inline std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

inline std::string NumberedLines(int count, int width = 0, const std::string& end = "\r\n")
{
    std::string out;
    for (int i = 1; i <= count; ++i) {
        std::string line = std::string("L").append(std::to_string(i));
        if (static_cast<int>(line.size()) < width)
            line += std::string(static_cast<size_t>(width) - line.size(), 'x');
        out += line + end;
    }
    return out;
}
