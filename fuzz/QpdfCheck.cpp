// Compiled as C++17: qpdf 11's JSON header does not compile as C++20 with
// libstdc++ 12 (a vector of an incomplete type in a constexpr destructor).
#define POINTERHOLDER_TRANSITION 4
#include "QpdfCheck.h"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFJob.hh>
#include <qpdf/QPDFLogger.hh>

#include <exception>
#include <memory>

bool QpdfCheck(const std::string& strPath, std::string& strProblem)
{
    std::string strInfo, strWarnings;
    auto logger = QPDFLogger::create();
    auto info = std::make_shared<Pl_String>("info", nullptr, strInfo);
    auto warnings = std::make_shared<Pl_String>("warnings", nullptr, strWarnings);
    logger->setInfo(info);
    logger->setWarn(warnings);
    logger->setError(warnings);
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
    return true;
}
