/*
 * Shows finished frames in the main window and starts xdg-open for documents, keeping each
 * opener's process id. Ended openers are collected at the next OpenDocument and at destruction, so
 * they don't stay behind as zombies.
 */
#include "shell/ui/ui_helper.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "shell/app/main_frame.h"

extern char** environ;

CWinUIHelper::~CWinUIHelper() { ReapOpeners(false); }

void CWinUIHelper::Present()
{
    presentMainFrame();
}

bool CWinUIHelper::OpenDocument(const char* path)
{
    ReapOpeners(false);
    if (!path) return false;
    // An argument vector, never a command line: blanks, quotes and ';' in
    // the path reach the opener as they are.
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(path), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    mOpeners.push_back(pid);
    return true;
}

void CWinUIHelper::WaitForOpeners() { ReapOpeners(true); }

void CWinUIHelper::ReapOpeners(bool wait)
{
    for (size_t i = 0; i < mOpeners.size();) {
        int status = 0;
        pid_t done = 0;
        do {
            done = ::waitpid(mOpeners[i], &status, wait ? 0 : WNOHANG);
        } while (done < 0 && errno == EINTR);
        // Zero comes only with WNOHANG and means the opener still runs, so its id stays. A
        // collected child or a lasting error drops the id, and i then already points at the next
        // one.
        if (done == 0) {
            ++i;
            continue;
        }
        mOpeners.erase(mOpeners.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
