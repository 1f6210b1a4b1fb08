// A PDF checked as "qpdf --check" checks it, through qpdf's library.
#pragma once

#include <string>

// TRUE when qpdf finds neither an error nor a warning: the file's structure,
// every stream decoded, every page's content stream parsed. Otherwise FALSE,
// with what qpdf said in strProblem.
bool QpdfCheck(const std::string& strPath, std::string& strProblem);
