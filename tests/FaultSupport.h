// Helpers of the tests that run lumo under load and faults: reports whose
// every line says which report and page it belongs to, the files a run leaves
// in a folder, and what a PDF holds.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PdfReadBack.h"

// A report of nPages pages of nLines lines (CR LF lines, a form feed between
// pages), each line naming strMarker, its page and its line.
inline std::string MarkedReport(const std::string& strMarker, int nPages, int nLines = 3)
{
    std::string text;
    for (int p = 1; p <= nPages; ++p) {
        if (p > 1)
            text += '\f';
        for (int l = 1; l <= nLines; ++l)
            text += strMarker + " PAGINA " + std::to_string(p) + " RIGA " + std::to_string(l) + "\r\n";
    }
    return text;
}

// The names in a folder, hidden ones too, sorted.
inline std::vector<std::string> FilesIn(const std::string& strDir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(strDir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the folder holds the temporary file of a PDF being written for the
// text named strText (".NAME.pdf.XXXXXX" beside it).
inline bool HasTemporaryPdf(const std::string& strDir, const std::string& strText)
{
    const std::string prefix = "." + strText + ".pdf.";
    for (const std::string& name : FilesIn(strDir))
        if (name.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

inline std::string FileText(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number of pages pdfinfo reads in a PDF; 0 when it cannot read it.
inline int PdfPageCount(const std::string& strPdf)
{
    const std::string pages = ReportField(CommandOutput("pdfinfo '" + strPdf + "' 2>/dev/null"), "Pages");
    return pages.empty() ? 0 : std::stoi(pages);
}

// The text of a PDF (or of the pages that pdftotext's options name) as
// pdftotext lays it out, each run of blanks one blank: wide cells space the
// words out.
inline std::string PdfText(const std::string& strPdf, const std::string& strPages = "")
{
    std::string text;
    for (const char ch : CommandOutput("pdftotext -layout " + strPages + " '" + strPdf + "' - 2>/dev/null"))
        if (ch != ' ' || text.empty() || text.back() != ' ')
            text += ch;
    return text;
}
