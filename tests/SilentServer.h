// A print server that takes every connection and never answers: a server
// hung or overloaded, as a client sees it. CUPS_SERVER names it while the
// object lives.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

// Listens on a Unix stream socket in a temporary folder and, on a thread of its own, accepts
// connections and reads what comes without writing anything back. The constructor has the socket
// listening before it starts the thread and sets CUPS_SERVER last, so a client that follows the
// variable finds a socket that takes it. The thread passes its byte count to the test through an
// atomic. The destructor wakes the thread through a pipe, joins it, and only then closes the
// descriptors the thread was using and puts the variable back.
class SilentServer {
public:
    SilentServer() : m_path(m_dir.Path() + "/silent.sock")
    {
        if (const char* env = std::getenv("CUPS_SERVER"))
            m_previous = env;
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
        // On failure no thread is started, which is how Listening() comes to say false, and
        // CUPS_SERVER keeps its earlier value.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 16) != 0)
            return;
        ::pipe2(m_stop, O_CLOEXEC);
        m_thread = std::thread([this] { Serve(); });
        ::setenv("CUPS_SERVER", m_path.c_str(), 1);
    }

    ~SilentServer()
    {
        if (m_thread.joinable()) {
            (void)!::write(m_stop[1], "x", 1);
            m_thread.join();
        }
        // Descriptors start at -1, so one that was never opened is passed over.
        for (const int fd : {m_listener, m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
        if (m_previous)
            ::setenv("CUPS_SERVER", m_previous->c_str(), 1);
        else
            ::unsetenv("CUPS_SERVER");
    }

    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool Listening() const { return m_thread.joinable(); }
    const std::string& Path() const { return m_path; }
    // Bytes of requests received, none of them answered.
    size_t BytesReceived() const { return m_nBytes.load(); }
    // Waits up to the time given for a request to arrive.
    bool WaitForRequest(std::chrono::milliseconds limit) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (BytesReceived() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return BytesReceived() > 0;
    }

private:
    // Takes connections and reads what comes on them until told to stop;
    // the connections close only then.
    void Serve()
    {
        std::vector<int> clients;
        for (;;) {
            // The set is built anew each round because clients come and go: entry 0 is the stop
            // pipe, entry 1 the listener, and clients begin at 2.
            std::vector<pollfd> fds{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            for (const int fd : clients)
                fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents)
                break;
            if (fds[1].revents)
                if (const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0)
                    clients.push_back(fd);
            // A client accepted just above is not in fds yet, so it is first polled in the next
            // round.
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!fds[i].revents)
                    continue;
                char buffer[4096];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    m_nBytes += static_cast<size_t>(n);
                } else {
                    // End of file or a read error drops the client. The loop walks fds, so erasing
                    // from clients does not disturb it.
                    std::erase(clients, fds[i].fd);
                    ::close(fds[i].fd);
                }
            }
        }
        for (const int fd : clients)
            ::close(fd);
    }

    TempDir m_dir;
    std::string m_path;
    std::optional<std::string> m_previous;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    std::atomic<size_t> m_nBytes{0};
    std::thread m_thread;
};
