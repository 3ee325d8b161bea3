/*
 * Starts one child process for each path and remembers its pid until the child is collected.
 * open() only launches and records, so reap() has to be called again and again: it polls the
 * children without blocking, drops the ended ones and turns their exit codes into messages.
 */
#include "casklook/desktop_opener.h"

#include "casklook/error_report.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace casklook {

const char* openerMissingText()
{
    return "There is no application associated with the given filename extension.";
}

const char* openerFailureText(int exitCode)
{
    switch (exitCode) {
    case 2: return "The specified file was not found.";
    case 3: return openerMissingText();
    default: return "Windows didn't tell me what went wrong.";
    }
}

bool CDesktopOpener::open(const std::string& path, std::string& reason)
{
    std::string program = mProgram;
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself and does not set errno.
    if (started != 0) {
        reason = started == ENOENT ? openerMissingText() : openerFailureText(-1);
        return false;
    }
    mRunning.push_back({pid, path});
    return true;
}

void CDesktopOpener::reap()
{
    for (size_t i = 0; i < mRunning.size();) {
        int status = 0;
        const pid_t done = ::waitpid(mRunning[i].pid, &status, WNOHANG);
        // 0 means still running; an interrupted call is tried again at the next reap().
        if (done == 0 || (done < 0 && errno == EINTR)) {
            ++i;
            continue;
        }
        // Copied because the message needs the path after the erase. The index stays, as the next
        // entry moves into this place.
        const SRunning ended = mRunning[i];
        mRunning.erase(mRunning.begin() + static_cast<std::ptrdiff_t>(i));
        if (done < 0) continue;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code == 0) continue;
        // A program that could not be run at all is a missing opener.
        const char* text = code == 127 ? openerMissingText() : openerFailureText(code);
        reportError("Can't execute %s:\n%s", ended.path.c_str(), text);
    }
}

}  // namespace casklook
