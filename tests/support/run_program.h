#pragma once
// Runs a built program as a real process, the way a user or a script does:
// its arguments, a working folder and the bytes it reads on standard input;
// gives back everything it wrote on standard output and standard error and
// its exit code. The input is a pipe, not a terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace test_support {

struct ProgramResult {
    std::string out;   // standard output
    std::string err;   // standard error
    int exitCode = -1; // the code the program ended with; 128 + signal when killed
};

struct ProgramRun {
    std::string program;            // path of the executable
    std::vector<std::string> args;  // arguments after the program name
    std::string folder;             // working folder; empty: the test's own
    std::string input;              // bytes on standard input, then its end
    int timeoutSeconds = 120;       // a program that hangs is killed
};

inline ProgramResult runProgram(const ProgramRun& run)
{
    ProgramResult result;
    int inPipe[2], outPipe[2], errPipe[2];
    if (::pipe(inPipe) != 0 || ::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return result;

    std::vector<std::string> words;
    words.push_back(run.program);
    words.insert(words.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(inPipe[0], 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
        if (!run.folder.empty() && ::chdir(run.folder.c_str()) != 0) ::_exit(126);
        ::execv(run.program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        for (int fd : {inPipe[1], outPipe[0], errPipe[0]}) ::close(fd);
        return result;
    }
    // A program that ends without reading all its input must not kill us.
    ::signal(SIGPIPE, SIG_IGN);
    ::fcntl(inPipe[1], F_SETFL, O_NONBLOCK);

    size_t written = 0;
    int inFd = inPipe[1];
    if (run.input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    int outFd = outPipe[0], errFd = errPipe[0];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
    bool killed = false;
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        const int ready = ::poll(fds, static_cast<nfds_t>(n), 1000);
        if (ready < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > deadline && !killed) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == inFd) {
                const ssize_t w = ::write(inFd, run.input.data() + written, run.input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if (w < 0 && errno != EAGAIN) written = run.input.size();
                if (written == run.input.size()) {
                    ::close(inFd);
                    inFd = -1;
                }
                continue;
            }
            char buffer[65536];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            std::string& sink = fds[i].fd == outFd ? result.out : result.err;
            if (got > 0) {
                sink.append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    if (inFd >= 0) ::close(inFd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
    return result;
}

}  // namespace test_support
