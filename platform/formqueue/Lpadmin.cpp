/*
 * Runs lpadmin as a child process and turns its exit status and its words into an LpadminResult.
 * Both output streams of the child go into one pipe, which is read to its end before the child is
 * waited for. The text is then reduced to a single line that callers can append to their own
 * message. A failure to create the pipe or start the program comes back as a failed result too.
 */
#include "Lpadmin.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

extern char** environ;

namespace {

// Its lines, but for the ones that say nothing about this run.
std::string Cleaned(const std::string& strOutput)
{
    std::istringstream lines(strOutput);
    std::string line, result;
    while (std::getline(lines, line)) {
        if (line.find("drivers are deprecated") != std::string::npos || line.empty())
            continue;
        // Searching backwards from position 0 can match only at the start of the line. Output
        // "lpadmin: a", an empty line and "lpadmin: b" comes out as "a b".
        if (line.rfind("lpadmin: ", 0) == 0)
            line.erase(0, 9);
        if (!result.empty())
            result += ' ';
        result += line;
    }
    return result;
}

} // namespace

LpadminResult RunLpadmin(const std::vector<std::string>& args)
{
    LpadminResult result;
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of lpadmin; only the copies made by dup2
    // below, on its standard output and error, stay open there.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.strMessage = std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<std::string> words = {"lpadmin"};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into the strings of words, which must not be changed or destroyed before
    // the spawn calls are over.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    int error = posix_spawnp(&pid, "lpadmin", &actions, nullptr, argv.data(), environ);
    // Root's PATH may lack the administrator's folder.
    if (error == ENOENT)
        error = posix_spawn(&pid, "/usr/sbin/lpadmin", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the reading starts: while it is open the pipe has a
    // writer, and read would never report the end.
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        result.strMessage = std::string("lpadmin: ") + std::strerror(error);
        return result;
    }

    std::string output;
    char buffer[4096];
    // Reading comes before waiting because a child that fills the pipe blocks until someone
    // empties it, and waitpid would then wait forever.
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // A signal caught by the program can interrupt the wait; trying again collects the child's
    // real status and leaves no zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.bSucceeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.strMessage = Cleaned(output);
    // A failure always carries some text: the signal's name if one ended lpadmin, else its exit
    // status, so a silent exit with 1 reads "lpadmin: uscita 1".
    if (!result.bSucceeded && result.strMessage.empty())
        result.strMessage = WIFSIGNALED(status) ? std::string("lpadmin: ") + strsignal(WTERMSIG(status))
                                                : "lpadmin: uscita " + std::to_string(WEXITSTATUS(status));
    return result;
}
