/*
 * Scans the command line from index 1, past the program's name, either to answer the first help or
 * version request or to find the first option-like argument.
 */
#include "platform/program_info.h"

#include <cstdio>
#include <cstring>

namespace platform {

const char* programVersion() { return ZAV_PROGRAM_VERSION; }

std::string versionLine(const char* program, const char* note)
{
    std::string line = std::string(program) + " " + programVersion();
    if (note) line += std::string(" (") + note + ")";
    return line;
}

bool answerHelpOrVersion(int argc, char** argv, const char* program, const std::function<void()>& printUsage,
                         const char* versionNote)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            printUsage();
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", versionLine(program, versionNote).c_str());
        } else {
            continue;
        }
        std::fflush(stdout);
        return true;
    }
    return false;
}

bool isOptionArgument(const char* argument)
{
    // A lone "-" counts too; an empty argument fails both tests.
    if (argument[0] == '-') return true;
    // "/H" passes, "/" and "/tmp" do not; argument[2] is read only once argument[1] is known not
    // to end the string.
    return argument[0] == '/' && argument[1] != '\0' && argument[2] == '\0';
}

const char* firstOptionArgument(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (isOptionArgument(argv[i])) return argv[i];
    return nullptr;
}

}  // namespace platform
