// Compiled as C++17: qpdf 11's JSON header does not compile as C++20 with
// libstdc++ 12 (a vector of an incomplete type in a constexpr destructor).
#define POINTERHOLDER_TRANSITION 4
#include "QpdfCheck.h"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFJob.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <exception>
#include <memory>

// Runs qpdf's own check job over the file, then opens it a second time to collect the page sizes,
// giving up at the first stage that throws or warns. Both stages log into local strings, so
// nothing reaches the process's output and the text can go into strProblem.
bool QpdfCheck(const std::string& strPath, std::vector<PDFPAGESIZE>& pages, std::string& strProblem)
{
    // Sizes from an earlier call are dropped; a failure in the second stage can leave some pages
    // here, so only a true result makes them usable.
    pages.clear();
    std::string strInfo, strWarnings;
    auto logger = QPDFLogger::create();
    logger->setInfo(std::make_shared<Pl_String>("info", nullptr, strInfo));
    logger->setWarn(std::make_shared<Pl_String>("warnings", nullptr, strWarnings));
    // Errors share the warnings' string, in the order they come.
    logger->setError(logger->getWarn());
    QPDFJob job;
    job.setLogger(logger);
    try {
        job.config()->inputFile(strPath)->check()->checkConfiguration();
        job.run();
    } catch (const std::exception& e) {
        strProblem = std::string("qpdf: ") + e.what() + "\n" + strWarnings;
        return false;
    }
    if (job.getExitCode() != 0 || job.hasWarnings()) {
        strProblem = "qpdf --check: exit code " + std::to_string(job.getExitCode()) + "\n" + strWarnings + strInfo;
        return false;
    }
    try {
        QPDF pdf;
        pdf.setLogger(logger);
        pdf.processFile(strPath.c_str());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
            // Differences of corners, so the origin drops out: [10 20 605 862] gives 595 by 842.
            pages.push_back({std::fabs(box.urx - box.llx), std::fabs(box.ury - box.lly)});
        }
        if (pdf.anyWarnings()) {
            strProblem = "qpdf: warnings reading the pages\n" + strWarnings;
            return false;
        }
    } catch (const std::exception& e) {
        strProblem = std::string("qpdf: ") + e.what();
        return false;
    }
    return true;
}
