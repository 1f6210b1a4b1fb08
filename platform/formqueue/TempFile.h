// A private temporary file holding a text, removed when the object goes.
#pragma once

#include <string>

class TempFile {
public:
    explicit TempFile(const std::string& strText);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Written() const { return m_bWritten; }
    const std::string& Path() const { return m_strPath; }
    const std::string& Error() const { return m_strError; } // why it was not written

private:
    std::string m_strPath;
    std::string m_strError;
    bool m_bWritten = false;
};
