// Helpers of the tests that run lumo under load and faults: reports whose
// every line says which report and page it belongs to, the files a run leaves
// in a folder, what a PDF holds, and a small disk of the test's own to fill.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// A file system of the test's own, 1 MiB of memory (tmpfs), mounted on a
// folder and unmounted when the object goes. Mounting needs root.
class SmallDisk {
public:
    explicit SmallDisk(std::string strPath) : m_strPath(std::move(strPath))
    {
        std::filesystem::create_directory(m_strPath);
        m_bMounted = ::mount("lumo-test", m_strPath.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") == 0;
        m_nErrno = errno;
    }
    ~SmallDisk()
    {
        if (m_bMounted)
            ::umount2(m_strPath.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_bMounted; }
    std::string Why() const { return std::strerror(m_nErrno); }
    const std::string& Path() const { return m_strPath; }

    // Fills the disk with one file, then gives back nFreeBytes of it.
    void FillLeaving(off_t nFreeBytes) const
    {
        const int fd = ::open((m_strPath + "/riempitivo").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(64 * 1024, 'x');
        off_t nWritten = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n <= 0)
                break;
            nWritten += n;
        }
        ASSERT_EQ(errno, ENOSPC);
        ASSERT_EQ(::ftruncate(fd, std::max<off_t>(nWritten - nFreeBytes, 0)), 0);
        ::close(fd);
    }
    unsigned long long FreeBytes() const
    {
        struct statvfs st {};
        return ::statvfs(m_strPath.c_str(), &st) == 0 ? st.f_bavail * st.f_frsize : 0;
    }

private:
    std::string m_strPath;
    bool m_bMounted = false;
    int m_nErrno = 0;
};
