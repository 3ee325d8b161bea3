#pragma once
// What every program answers besides its own work: `--help` prints its usage
// on standard output and `--version` names the project's version, one number
// for all the programs. Either answer ends the program with exit code 0
// before it opens a window, reads a file or writes one.
#include <functional>
#include <string>

namespace platform {

// The project's version ("1.0.0"), set once for the whole build.
const char* programVersion();

// The line `--version` prints, without its line end: "<program> <version>",
// and " (<note>)" after it when a note is given.
std::string versionLine(const char* program, const char* note = nullptr);

// When an argument is "--help" or "--version" (the first of them counts),
// prints the usage (through printUsage, which writes on standard output) or
// the version line, and returns true: the caller then ends with exit code 0.
// False, and nothing printed, for any other arguments.
bool answerHelpOrVersion(int argc, char** argv, const char* program, const std::function<void()>& printUsage,
                         const char* versionNote = nullptr);

// Whether a command-line argument is an option rather than a file or folder
// name: "-" and anything, or "/" and one character ("/?", "/H", the options
// of the console tools); a longer argument starting with "/" is an absolute
// path.
bool isOptionArgument(const char* argument);

// For a program whose arguments are names only (--help and --version
// answered before): the first argument that is an option, or null.
const char* firstOptionArgument(int argc, char** argv);

}  // namespace platform
