/*
 * Runs a command-line file converter around a CConsoleTool, whose hooks supply the options, the
 * input check and the conversion. runConsoleTool sorts the arguments, expands the input pattern
 * and works out an output path for each file; processOneFile then asks about overwriting, converts
 * and reports. They pass the paths and settings through gToolState. That state also records the
 * progress and status text now on the console line, because the text is erased with backspaces and
 * the number of characters must match what was written.
 */
#include "tools/console_tool.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/errors/vrk_exception.h"
#include "platform/program_info.h"

namespace tools {

SConsoleToolState gToolState;

namespace {

// The ASCII code of the ESC key; readAnswerKey also returns it when no key can be read.
constexpr int kEscape = 27;
constexpr size_t kMaxStatus = 99;

std::string formatText(const char* format, va_list args)
{
    // Longer text is cut to 1023 characters.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

// The complaint goes to stdout and the usage to stderr, so stdout is flushed in between to keep
// them in order.
[[noreturn]] void usageError(const CConsoleTool& tool, const char* lead, const char* argument)
{
    std::printf("%s\"%s\"\n\n", lead, argument);
    std::fflush(stdout);
    tool.printUsage(stderr);
    endProcess(1);
}

// Runs a hook; a fatal condition of the packed-bitmap code (an engine
// exception) ends the program with its text.
template <typename Hook>
auto runHook(Hook hook)
{
    try {
        return hook();
    } catch (const VRK_BasicException& e) {
        // Ends the process, so a caller only ever sees the hook's own result.
        fatalMessage(e.getMessage());
    }
}

// Clears the caller's pointer as well, so closing the same variable again does nothing.
void closeFile(FILE*& file)
{
    if (file) std::fclose(file);
    file = nullptr;
}

}  // namespace

// Lowers the extension only when the input's extension has lower-case letters and no capitals.
// "RAW" becomes "raw" beside "bmp", but stays "RAW" beside "Bmp", "BMP", "123" or no extension.
std::string extensionInCaseOf(std::string_view extension, std::string_view inputExtension)
{
    bool lower = false;
    for (char c : inputExtension) {
        if (std::isupper(static_cast<unsigned char>(c))) return std::string(extension);
        lower = lower || std::islower(static_cast<unsigned char>(c));
    }
    std::string result(extension);
    if (lower)
        for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// A tool that does not override this has no options of its own, and runConsoleTool reports such an
// option as a bad parameter.
bool CConsoleTool::takeOption(const char*) { return false; }
void CConsoleTool::checkArguments() {}

// Splits a file argument into folder, name and extension, and returns true when it may stand for
// several files. A folder, such as "maps", is read as each file in it with the default extension.
bool splitFileSpec(std::string_view spec, SFileSpec& parts, std::string_view defaultExtension)
{
    parts = splitPath(spec);
    bool several = hasWildcards(spec);
    bool folder = false;
    if (!several && ((parts.name.empty() && parts.extension.empty()) || isFolder(spec))) {
        // For a folder the whole argument is the directory, including a last component that
        // splitPath took for a file name.
        parts.directory = std::string(spec);
        // One character rather than a literal: GCC 12 at -O3 takes the literal's
        // copy into the short string for an overlapping one.
        parts.name.assign(1, '*');
        folder = several = true;
    }
    // A folder called "maps.old" would otherwise leave "old" as the extension to search for.
    if (folder || parts.extension.empty()) parts.extension = std::string(defaultExtension);
    // A lone separator is kept, since without it the root would turn into an empty directory.
    if (parts.directory.size() > 1 && isPathSeparator(parts.directory.back())) parts.directory.pop_back();
    return several;
}

// Fills a pattern by position, not by matching. '?' takes the character at the same place and '*'
// takes the rest from that place on, ending the result: "a?c" on "xyz" gives "ayc", and "new*" on
// "wing01" gives "newg01". A '?' past the end of the matched name also ends it.
std::string applyWildcards(std::string_view pattern, std::string_view matched)
{
    std::string result;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '*') {
            if (i < matched.size()) result += matched.substr(i);
            break;
        }
        const char c = pattern[i] == '?' ? (i < matched.size() ? matched[i] : '\0') : pattern[i];
        if (c == '\0') break;
        result += c;
    }
    return result;
}

// Wipes the last n characters before the cursor. Zero or less writes nothing, so callers need not
// check for an empty text.
void eraseChars(int n)
{
    // Twenty "\b \b" groups, written out in chunks of up to twenty.
    static const std::string kErase = [] {
        std::string groups;
        for (int i = 0; i < 20; ++i) groups += "\b \b";
        return groups;
    }();
    while (n > 0) {
        const int chunk = std::min(n, 20);
        std::fwrite(kErase.data(), 1, static_cast<size_t>(chunk) * 3, stdout);
        n -= chunk;
    }
}

// Shows "( 42%)" at the cursor and later rewrites only the characters that change. The field is
// always six characters wide, which eraseProgress counts on.
void showProgress(long done, long total)
{
    SConsoleToolState& s = gToolState;
    if (s.quiet) return;
    // -1 stands for an unknown total and shows as blanks; reaching or passing the total shows 100.
    const int percent = total <= 0 ? -1 : done >= total ? 100 : static_cast<int>(done * 100 / total);
    // 9999 equals no real tens value, so the first number after a blank field is not written as a
    // single digit.
    const int tens = percent == -1 ? 9999 : percent / 10;
    if (!s.progressShown) {
        if (percent == -1)
            std::fputs("(    )", stdout);
        else
            std::printf("(%3u%%)", static_cast<unsigned>(percent));
        s.lastPercent = percent;
        s.lastTens = tens;
        std::fflush(stdout);
        s.progressShown = true;
        return;
    }
    // Frequent calls cost no output until the whole percentage changes.
    if (percent == s.lastPercent) return;
    if (percent == -1)
        std::fputs("\b\b\b\b\b    )", stdout);
    else if (tens == s.lastTens)
        std::printf("\b\b\b%c%%)", '0' + percent % 10);
    else if (s.lastPercent >= 100 || percent >= 100)
        std::printf("\b\b\b\b\b%3u%%)", static_cast<unsigned>(percent));
    else
        std::printf("\b\b\b\b%2u%%)", static_cast<unsigned>(percent));
    s.lastTens = tens;
    std::fflush(stdout);
    s.lastPercent = percent;
}

void eraseProgress()
{
    // Without this check the six backspaces would eat into text that is not progress.
    if (!gToolState.progressShown) return;
    eraseChars(6);
    gToolState.progressShown = false;
}

// Replaces the status text in place, rewriting only from the first difference. From "Reading 100"
// to "Reading 9" it erases two characters, steps back one and writes "9".
void showStatus(const char* format, ...)
{
    SConsoleToolState& s = gToolState;
    if (s.quiet) return;
    // The progress field stands after the status, so it has to go before the backspaces below can
    // reach the status.
    eraseProgress();
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    if (text.size() > kMaxStatus) text.resize(kMaxStatus);
    // Removes the surplus tail of a longer old text, which the new one would not cover.
    if (s.status.size() > text.size()) eraseChars(static_cast<int>(s.status.size() - text.size()));
    const size_t shorter = std::min(s.status.size(), text.size());
    size_t common = 0;
    while (common < shorter && s.status[common] == text[common]) ++common;
    for (size_t i = common; i < shorter; ++i) std::fputc('\b', stdout);
    std::fputs(text.c_str() + common, stdout);
    s.status = text;
    std::fflush(stdout);
}

// Leaves the finished line on the console and starts another, indented to the width of the file
// name prefix. The records are cleared because backspaces cannot go back to the previous line.
void endStatusLine()
{
    SConsoleToolState& s = gToolState;
    if (!s.quiet) std::printf("\n%*c", s.prefixWidth, ' ');
    s.progressShown = false;
    s.status.clear();
}

// Clears progress and status before printing, in the reverse of the order they were written. Quiet
// mode does not suppress it, and the caller supplies the line end.
void printError(const char* format, ...)
{
    eraseProgress();
    eraseChars(static_cast<int>(gToolState.status.size()));
    gToolState.status.clear();
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void printFileError(const char* verb, const std::string& path) { printError("Error %s %s\n", verb, path.c_str()); }

// Does not return. A nonzero code sends the text to stderr, after what is already waiting for
// stdout.
void exitWithMessage(int code, const char* format, ...)
{
    std::fflush(stdout);
    FILE* stream = code != 0 ? stderr : stdout;
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    endProcess(code);
}

// std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
void endProcess(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

void fatalMessage(const char* text)
{
    // The message ends its line, so that the shell's prompt starts on its own.
    const size_t length = std::strlen(text);
    // The text is passed as an argument, not as the format, so a percent sign in it prints as it
    // is.
    exitWithMessage(1, "%s%s", text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
}

// Waits for one key without Enter when stdin is a terminal, and otherwise takes one byte from the
// pipe or file. End of input counts as ESC, so the overwrite question cannot wait for ever.
int readAnswerKey()
{
    unsigned char key = 0;
    if (::isatty(STDIN_FILENO)) {
        termios saved{};
        if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
            // The changes go into a copy, so the saved settings can be put back as soon as the key
            // is read.
            termios raw = saved;
            // Without ICANON a key arrives at once; without ECHO it does not appear, which keeps
            // the prompt's length right for erasing.
            raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
            const ssize_t got = ::read(STDIN_FILENO, &key, 1);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
            return got == 1 ? key : kEscape;
        }
    }
    return ::read(STDIN_FILENO, &key, 1) == 1 ? key : kEscape;
}

// Converts the file that gToolState names. A skipped or failed file returns kFileFailed and the
// batch goes on; kFileAborted, from ESC at the prompt, ends it.
int processOneFile(CConsoleTool& tool)
{
    SConsoleToolState& s = gToolState;
    // A new line begins here, so whatever the previous file left recorded must not be erased from
    // it.
    s.progressShown = false;
    s.status.clear();
    // The width printed, 15 for names of up to 13 characters, is kept for endStatusLine.
    s.prefixWidth = std::printf("%-13s: ", s.inputFileName.c_str());
    std::fflush(stdout);

    FILE* input = openFile(s.inputPath, "rb");
    if (!input) {
        std::printf("Can't open %s.\n", s.inputPath.c_str());
        return kFileFailed;
    }
    // Also turns away an input that cannot seek, such as a pipe.
    if (std::fseek(input, 0, SEEK_SET) != 0) {
        printFileError("accessing", s.inputPath);
        closeFile(input);
        return kFileFailed;
    }
    if (s.ask) {
        // Opening for reading only tests whether the file exists; its contents are untouched until
        // the answer is known.
        if (FILE* existing = openFile(s.outputPath, "rb")) {
            std::fclose(existing);
            const int promptLength =
                std::printf("Overwrite %s? (Yes/No/All/ESC)  ", s.outputPath.c_str());
            std::fflush(stdout);
            for (bool answered = false; !answered;) {
                switch (readAnswerKey()) {
                    case kEscape:
                        eraseChars(promptLength);
                        std::printf("Aborted.\n");
                        closeFile(input);
                        return kFileAborted;
                    case 'N':
                    case 'n':
                        eraseChars(promptLength);
                        std::printf("Skipped.\n");
                        closeFile(input);
                        return kFileFailed;
                    case 'A':
                    case 'a':
                        // Stays off for the files that follow, so All is asked once.
                        s.ask = false;
                        [[fallthrough]];
                    case 'Y':
                    case 'y':
                        eraseChars(promptLength);
                        answered = true;
                        break;
                    // Other keys, including the line end after a piped answer, leave the question
                    // open.
                    default:
                        break;
                }
            }
        }
    }

    const std::time_t started = std::time(nullptr);
    // The input is checked before the output is opened, because "wb" empties an existing file; a
    // refused input leaves the old output as it was.
    if (!runHook([&] { return tool.checkInput(input); })) {
        closeFile(input);
        return kFileFailed;
    }
    FILE* output = openFile(s.outputPath, "wb");
    if (!output) {
        std::printf("Can't create %s.\n", s.outputPath.c_str());
        closeFile(input);
        return kFileFailed;
    }
    const int converted = runHook([&] { return tool.convertFile(input, output); });
    // The conversion may end with progress or status still showing; both are removed so that the
    // result follows the file name.
    eraseProgress();
    eraseChars(static_cast<int>(s.status.size()));
    s.status.clear();
    closeFile(input);
    if (converted != kConvertDone) {
        closeFile(output);
        return kFileFailed;
    }
    // What the conversion wrote may still sit in the stream's buffer: a
    // file that did not reach the disk is no success.
    if (std::fflush(output) != 0 || std::ferror(output)) {
        printFileError("writing to", s.outputPath);
        closeFile(output);
        return kFileFailed;
    }
    // The conversion may have moved back, for instance to fill in a header, so the length is taken
    // at the end of the file.
    std::fseek(output, 0, SEEK_END);
    const long length = std::ftell(output);
    closeFile(output);
    std::printf("%7li bytes ", length);
    std::printf("OK => %s  (%s elapsed)\n", s.outputPath.c_str(),
                formatElapsed(static_cast<long>(std::time(nullptr) - started)).c_str());
    return kFileConverted;
}

// Options may stand anywhere among the names. Returns 0 once at least one file was processed.
int runConsoleTool(CConsoleTool& tool, int argc, char** argv)
{
    SConsoleToolState& s = gToolState;
    s.toolName = tool.toolName();
    std::string program = s.toolName;
    for (char& c : program) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (platform::answerHelpOrVersion(argc, argv, program.c_str(), [&] { tool.printUsage(stdout); })) return 0;
    std::printf("\n");

    const char* inputSpec = nullptr;
    const char* outputSpec = nullptr;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        char* argument = argv[i];
        if (platform::isOptionArgument(argument)) {
            // Options are letters in either case; names keep the case typed.
            std::string option = argument;
            // Only the copy is capitalised; an error message quotes the argument as it was typed.
            upperCaseInPlace(option.data());
            switch (option[1]) {
                case '?':
                case 'H':
                    tool.printUsage(stderr);
                    endProcess(1);
                case 'Q':
                    s.quiet = true;
                    continue;
                case 'Y':
                    s.ask = false;
                    continue;
                default:
                    if (!tool.takeOption(option.c_str())) usageError(tool, "Bad parameter: ", argument);
                    continue;
            }
        }
        // The counter skips options, so the tool sees names numbered from 0 and decides what each
        // one is.
        switch (tool.takePositional(positional++, argument)) {
            case EArgument::kInput:
                inputSpec = argument;
                break;
            case EArgument::kOutput:
                outputSpec = argument;
                break;
            case EArgument::kTaken:
                break;
            case EArgument::kBad:
                usageError(tool, "Bad parameter: ", argument);
            case EArgument::kTooMany:
                usageError(tool, "Too many parameters: ", argument);
        }
    }
    if (!inputSpec) exitWithMessage(1, "No input file(s) specified.  (%s /? for help)\n", s.toolName.c_str());
    // Called after the last argument, when the tool can judge its options together.
    tool.checkArguments();

    if (outputSpec) {
        // The empty default leaves a missing extension visible to the test below.
        splitFileSpec(outputSpec, s.outputPattern, "");
    } else {
        // Without an output argument each file keeps its name, takes the tool's extension and gets
        // an empty directory.
        s.outputPattern = SFileSpec{"", "*", ""};
    }
    // An output without an extension of its own takes the tool's, in the
    // case of each input's extension.
    s.outputExtensionDerived = s.outputPattern.extension.empty();
    if (s.outputExtensionDerived) s.outputPattern.extension = tool.outputExtension();
    const bool batch = splitFileSpec(inputSpec, s.inputPattern, tool.inputExtension());
    const std::string inputPatternPath = makePath(s.inputPattern.directory, s.inputPattern.name,
                                                  s.inputPattern.extension);
    if (batch) {
        const std::string outputPatternPath = makePath(s.outputPattern.directory, s.outputPattern.name,
                                                       s.outputPattern.extension);
        std::printf("Searching %s => %s\n\n", inputPatternPath.c_str(), outputPatternPath.c_str());
    }

    const std::time_t started = std::time(nullptr);
    unsigned processed = 0;
    unsigned converted = 0;
    const std::string searchPattern = makePath("", s.inputPattern.name, s.inputPattern.extension);
    for (const std::string& found : findFiles(s.inputPattern.directory, searchPattern)) {
        std::string name, extension;
        splitFileName(found, name, extension);
        s.inputPath = makePath(s.inputPattern.directory, name, extension);
        s.inputFileName = makePath("", name, extension);
        s.inputExtension = extension;
        const std::string outName = applyWildcards(s.outputPattern.name, name);
        const std::string outExtension = s.outputExtensionDerived
                                                 ? extensionInCaseOf(s.outputPattern.extension, extension)
                                                 : applyWildcards(s.outputPattern.extension, extension);
        s.outputPath = makePath(s.outputPattern.directory, outName, outExtension);
        s.outputFileName = makePath("", outName, outExtension);
        const int result = processOneFile(tool);
        ++processed;
        if (result == kFileConverted) ++converted;
        // The aborted file is already counted as processed, so the summary still appears and the
        // run does not report that nothing was found.
        if (result == kFileAborted) break;
    }
    if (processed == 0) std::printf("No files found matching \"%s\"\n", inputPatternPath.c_str());
    if (batch) {
        std::printf("\n%u file%s successfully converted.  %s total elapsed time.\n", converted,
                    converted == 1 ? "" : "s",
                    formatElapsed(static_cast<long>(std::time(nullptr) - started)).c_str());
    }
    std::fflush(stdout);
    // A run that found nothing to convert has failed.
    return processed == 0 ? 1 : 0;
}

}  // namespace tools
