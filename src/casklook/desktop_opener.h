#pragma once
// Hands an extracted member to the desktop's opener (xdg-open), started
// with an argument list and no shell. Without a desktop session xdg-open runs
// the handler itself and returns only when it ends, so the window does not
// wait for it: reap() collects the ones that ended and shows, for a failure,
// "Can't execute %s:\n%s" with the text for its exit code.
#include <sys/types.h>

#include <string>
#include <vector>

namespace casklook {

// The text for xdg-open's exit code: 2 the file was not found, 3 no
// application (as is a missing xdg-open), anything else unknown.
const char* openerFailureText(int exitCode);
// The text when xdg-open itself is not installed.
const char* openerMissingText();

class CDesktopOpener {
public:
    explicit CDesktopOpener(std::string program = "xdg-open") : mProgram(std::move(program)) {}
    ~CDesktopOpener() = default;
    CDesktopOpener(const CDesktopOpener&) = delete;
    CDesktopOpener& operator=(const CDesktopOpener&) = delete;

    // Starts the opener on the path; false with the reason when it cannot
    // start. The viewer's ShellOpen hook.
    bool open(const std::string& path, std::string& reason);
    // Collects every opener that ended, without waiting, and reports failures.
    void reap();
    // How many openers are still running.
    int running() const { return static_cast<int>(mRunning.size()); }

private:
    struct SRunning {
        pid_t pid;
        std::string path;
    };
    std::string mProgram;
    std::vector<SRunning> mRunning;
};

}  // namespace casklook
