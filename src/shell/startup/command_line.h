#pragma once
// The program's command line: "/H" (help mode) and "/J:<text>" (a joining
// parameter), and a file name; switches start with '/' or '-'.
#include <cstdint>
#include <string>
#include <vector>

class CVRKCommandLineInfo {
public:
    enum { kModeNone = 0, kModeHelp = 1, kModeJoin = 2 };
    // What the last plain word asks of the shell.
    enum { kShellNothing = 0, kShellFileOpen = 1 };

    // One word of the command line, without its switch character when it is a switch.
    virtual void ParseParam(const char* text, bool isSwitch, bool isLast);
    virtual ~CVRKCommandLineInfo() = default;

    // Parses every word after the program name.
    void parse(const std::vector<std::string>& words);

    int32_t mode = kModeNone;
    int32_t parameterPresent = 0;
    // At most 31 characters; a longer parameter is cut there.
    std::string parameter;
    std::string fileName;
    int32_t shellCommand = kShellNothing;
};
