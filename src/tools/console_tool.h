#pragma once
// The batch-conversion framework of the packed-bitmap console tools: it owns
// the main loop and the console. It expands a file pattern (wildcards
// or a folder) into the files it names, derives each output name from an
// output pattern, asks before overwriting, shows a percentage indicator and a
// status text while a file converts, prints one result line per file and a
// summary. A tool supplies its name, extensions, usage text, its own options
// and positional arguments, and two hooks: a check of the input and the
// conversion.
//
// Output goes to standard output; the usage text and fatal messages go to
// standard error. Usage errors and fatal errors end the process with code 1;
// once the file loop has run the code is 0 whatever the files' results, and
// 1 when no file matched.
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/tool_files.h"

namespace tools {

// What a positional argument is to the tool.
enum class EArgument {
    kInput,    // the input pattern
    kOutput,   // the output pattern
    kTaken,    // one of the tool's own, already taken
    kBad,      // malformed: "Bad parameter: "
    kTooMany,  // one more than the tool takes: "Too many parameters: "
};

// convertFile results.
inline constexpr int kConvertFailed = -1;  // the hook has printed why
inline constexpr int kConvertDone = -3;    // the framework reports the output's length

// processOneFile results.
inline constexpr int kFileConverted = 0;
inline constexpr int kFileFailed = -1;
inline constexpr int kFileAborted = 1;

class CConsoleTool {
public:
    virtual ~CConsoleTool() = default;

    // The program's name in upper case ("RAWPACK").
    virtual const char* toolName() const = 0;
    virtual const char* inputExtension() const = 0;
    // Asked once the arguments are read, so an option may change it.
    virtual const char* outputExtension() const = 0;
    // The usage text: on standard error for /? and a bad command line, on
    // standard output for --help.
    virtual void printUsage(std::FILE* out) const = 0;
    // An option other than ?, H, Q and Y (the option upper-cased, its
    // second character decides); false when the tool has no such option.
    virtual bool takeOption(const char* argument);
    // The index-th positional argument (from 0), as typed.
    virtual EArgument takePositional(int index, const char* argument) = 0;
    // The tool's own checks of the command line, after the input check; a
    // failure ends the process through exitWithMessage.
    virtual void checkArguments();
    // Inspects the open input and leaves it at its start; false skips the
    // file (the hook has printed why).
    virtual bool checkInput(FILE* input) = 0;
    // kConvertFailed or kConvertDone.
    virtual int convertFile(FILE* input, FILE* output) = 0;
};

// The framework's state: one set per program.
struct SConsoleToolState {
    std::string toolName;
    SFileSpec inputPattern;
    SFileSpec outputPattern;
    // The file being worked on: full paths and names with extension (no
    // folder); the found extension on its own.
    std::string inputPath;
    std::string inputFileName;
    std::string inputExtension;
    std::string outputPath;
    std::string outputFileName;
    // The output pattern had no extension: each output takes the tool's in
    // the case of its input's extension.
    bool outputExtensionDerived = false;
    bool quiet = false;
    bool ask = true;
    bool progressShown = false;
    int lastPercent = 0;
    int lastTens = 0;
    std::string status;  // at most 99 characters
    int prefixWidth = 0;
};
extern SConsoleToolState gToolState;

// The whole program: arguments (--help and --version answered before any
// other), file loop, summary. Returns the exit code: 1 when no file matched
// (usage and fatal errors end the process from within).
int runConsoleTool(CConsoleTool& tool, int argc, char** argv);

// A derived extension in the case of the input's: lower case when the
// input's extension has lower-case letters and no upper-case one, otherwise
// as given (upper case).
std::string extensionInCaseOf(std::string_view extension, std::string_view inputExtension);

// Splits a pattern; true when it names several files (wildcards, or a
// folder, which becomes the directory with the name "*"). The default
// extension fills in a missing one and replaces it for a folder.
bool splitFileSpec(std::string_view spec, SFileSpec& parts, std::string_view defaultExtension);
// The output name from a pattern and the matched part: "?" takes the matched
// character at its position, "*" the rest of the matched part.
std::string applyWildcards(std::string_view pattern, std::string_view matched);
// One file: kFileConverted, kFileFailed (failed or skipped) or kFileAborted.
int processOneFile(CConsoleTool& tool);

void showProgress(long done, long total);
void eraseProgress();
void showStatus(const char* format, ...) __attribute__((format(printf, 1, 2)));
void endStatusLine();
void eraseChars(int n);
// Clears indicator and status, then prints on standard output.
void printError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "Error %s %s\n" with the verb ("reading from", "writing to", "accessing").
void printFileError(const char* verb, const std::string& path);
// Prints the message on standard error for a code other than 0, on standard
// output for 0, and ends the process with the code.
[[noreturn]] void exitWithMessage(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Ends the process with the code once both streams are out.
[[noreturn]] void endProcess(int code);
// The text on standard error, ending its line, exit code 1.
[[noreturn]] void fatalMessage(const char* text);

// One key of an answer: a single byte of standard input, read raw and
// without echo from a terminal; the end of the input counts as Escape.
int readAnswerKey();

}  // namespace tools
