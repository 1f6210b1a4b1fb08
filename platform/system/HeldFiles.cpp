/*
 * Keeps one table from names to open descriptors, filled and emptied as CHeldFile objects come and
 * go. The table only borrows descriptors: a holder removes its entry before it closes the file,
 * and duplicates are made under the same mutex, so a descriptor found there cannot be closed by
 * its holder halfway through.
 */
#include "HeldFiles.h"

#include <fcntl.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct HeldTable {
    std::mutex lock;
    std::map<std::string, int> files; // name -> the descriptor its holder owns
};

HeldTable& Table()
{
    static HeldTable table;
    return table;
}

} // namespace

CHeldFile::CHeldFile(std::string strName, CFd fd) : m_strName(std::move(strName)), m_fd(std::move(fd))
{
    if (m_fd.Get() < 0)
        return;
    HeldTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.lock);
    // A later holder of the same name takes the entry over.
    table.files[m_strName] = m_fd.Get();
}

CHeldFile::~CHeldFile()
{
    Forget();
}

// The entry stays right without being touched, as name and descriptor number do not change. The
// source is left with -1, so its Forget does nothing.
CHeldFile::CHeldFile(CHeldFile&& other) noexcept : m_strName(std::move(other.m_strName)), m_fd(std::move(other.m_fd))
{
}

CHeldFile& CHeldFile::operator=(CHeldFile&& other) noexcept
{
    if (this != &other) {
        Forget();
        m_strName = std::move(other.m_strName);
        m_fd = std::move(other.m_fd);
    }
    return *this;
}

// The name stands for this file no longer; a name held again since by
// another holder stays that holder's.
void CHeldFile::Forget()
{
    if (m_fd.Get() < 0)
        return;
    HeldTable& table = Table();
    {
        const std::lock_guard<std::mutex> guard(table.lock);
        const auto it = table.files.find(m_strName);
        if (it != table.files.end() && it->second == m_fd.Get())
            table.files.erase(it);
    }
    m_fd = CFd();
}

int AfxDuplicateHeldFile(const char* pszName)
{
    HeldTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.lock);
    const auto it = table.files.find(pszName ? pszName : "");
    if (it == table.files.end()) {
        errno = 0;
        return -1;
    }
    // The duplicate shares its file position with the held descriptor.
    return ::fcntl(it->second, F_DUPFD_CLOEXEC, 3);
}
