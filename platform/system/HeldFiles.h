// Files opened once and then asked for by name. A file the run has checked
// and holds open stands for its name for as long as it is held: every later
// CFile::Open of that name reads that very file, whatever the name has come
// to point to since (a form of a print server's folder, whose name anyone
// who writes in the folder can swap between the check and the reading).
#pragma once

#include <string>

#include "FileDescriptor.h"

class CHeldFile {
public:
    CHeldFile() = default;
    // Holds the open file fd under strName until the object goes.
    CHeldFile(std::string strName, CFd fd);
    ~CHeldFile();
    CHeldFile(const CHeldFile&) = delete;
    CHeldFile& operator=(const CHeldFile&) = delete;
    CHeldFile(CHeldFile&& other) noexcept;
    CHeldFile& operator=(CHeldFile&& other) noexcept;

    const std::string& Name() const { return m_strName; }
    bool IsHeld() const { return m_fd.Get() >= 0; }

private:
    void Forget();

    std::string m_strName;
    CFd m_fd;
};

// A new descriptor of the file held under the name, for the caller to close;
// -1 when no file is held under it (errno 0), or when it cannot be had.
int AfxDuplicateHeldFile(const char* pszName);
