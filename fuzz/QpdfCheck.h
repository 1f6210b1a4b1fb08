// A PDF checked as "qpdf --check" checks it, through qpdf's library.
#pragma once

#include <string>
#include <vector>

struct PDFPAGESIZE {
    double cx = 0; // points
    double cy = 0;
};

// TRUE when qpdf finds neither an error nor a warning: the file's structure,
// every stream decoded, every page's content stream parsed; pages then holds
// each page's size from its media box. Otherwise FALSE, with what qpdf said
// in strProblem.
bool QpdfCheck(const std::string& strPath, std::vector<PDFPAGESIZE>& pages, std::string& strProblem);
