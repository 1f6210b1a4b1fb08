// What the fuzz targets share: invariants that abort when broken, and a
// private work folder per process for the files a target reads.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// A broken invariant: says which, and aborts so that the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "\n!!! invariant broken at %s:%d: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

// Checks of the harness itself are no new coverage for the fuzzer.
#if defined(__clang__)
#define FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_NO_COVERAGE
#endif

#define FUZZ_CHECK(cond) ((cond) ? static_cast<void>(0) : ::fuzz::Fail(#cond, __FILE__, __LINE__))

// A folder of this process's own, in memory when /dev/shm is there, removed
// when the process ends normally. Every target writes its inputs' files there.
inline const std::string& WorkDir()
{
    // Never destroyed: the handler that removes the folder at exit needs it.
    static const std::string* const dir = [] {
        // LUMO_FUZZ_TMPDIR: where scripts/fuzz.sh wants it, a folder it
        // removes even when a finding ends the process before its handlers.
        const char* pszBase = std::getenv("LUMO_FUZZ_TMPDIR");
        std::string base = pszBase && *pszBase ? pszBase : "/dev/shm";
        struct stat st {};
        if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(base.c_str(), W_OK) != 0) {
            const char* tmp = std::getenv("TMPDIR");
            base = tmp && *tmp ? tmp : "/tmp";
        }
        std::string path = base + "/lumo-fuzz-XXXXXX";
        if (!::mkdtemp(path.data())) {
            std::perror("lumo fuzz: mkdtemp");
            std::exit(2);
        }
        return new std::string(path);
    }();
    static const bool bRemoveAtExit = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*dir, ec);
        });
        return true;
    }();
    (void)bRemoveAtExit;
    return *dir;
}

// Replaces the file's bytes; the path is inside the work folder.
inline std::string WriteFile(const std::string& name, const void* data, size_t size)
{
    const std::string path = WorkDir() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size != 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(("lumo fuzz: " + path).c_str());
        std::exit(2);
    }
    return path;
}

inline std::string WriteFile(const std::string& name, const std::string& bytes)
{
    return WriteFile(name, bytes.data(), bytes.size());
}

// A private home and configuration folder, no display, and (unless the
// target sets CUPS_SERVER itself) a print server that does not exist: no
// target ever reaches the machine's printers or the user's settings.
inline void PrivateEnvironment(bool bKeepCupsServer = false)
{
    const std::string home = WorkDir() + "/home";
    std::filesystem::create_directories(home + "/.config");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    if (!bKeepCupsServer) {
        ::setenv("CUPS_SERVER", (WorkDir() + "/no-cups-server.sock").c_str(), 1);
        ::setenv("CUPS_SERVERROOT", (WorkDir() + "/cups").c_str(), 1);
    }
}

// Works in the work folder while it lives, so that the relative paths of an
// input name the files made for it; the folder the process was in comes back
// after, where libFuzzer writes its findings.
class InWorkDir {
public:
    InWorkDir()
    {
        if (!::getcwd(m_previous, sizeof m_previous) || ::chdir(WorkDir().c_str()) != 0) {
            std::perror("lumo fuzz: chdir");
            std::exit(2);
        }
    }
    ~InWorkDir()
    {
        if (::chdir(m_previous) != 0)
            std::perror("lumo fuzz: chdir back");
    }
    InWorkDir(const InWorkDir&) = delete;
    InWorkDir& operator=(const InWorkDir&) = delete;

private:
    char m_previous[4096] = "";
};

// Reads little-endian numbers from the input without ever passing its end.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t Left() const { return m_size - m_pos; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t Word32()
    {
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n |= static_cast<uint32_t>(Byte()) << (8 * i);
        return n;
    }
    // Up to the next occurrence of the separator (dropped), or to the end.
    std::string Until(const std::string& separator)
    {
        const char* begin = reinterpret_cast<const char*>(m_data) + m_pos;
        const std::string_view rest(begin, m_size - m_pos);
        const size_t at = rest.find(separator);
        m_bFound = at != std::string_view::npos;
        if (!m_bFound) {
            m_pos = m_size;
            return std::string(rest);
        }
        m_pos += at + separator.size();
        return std::string(rest.substr(0, at));
    }
    // Whether the last Until ended at its separator.
    bool Found() const { return m_bFound; }
    std::string Rest()
    {
        std::string s(reinterpret_cast<const char*>(m_data) + m_pos, m_size - m_pos);
        m_pos = m_size;
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_bFound = false;
};

} // namespace fuzz
