// The README as a user reads it: every command of its guide (the ```console
// blocks) runs as a process, in order, on a folder makesample writes, and
// prints what the guide shows; its layout table names every folder of src/
// once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

const fs::path kSourceDir = ZAV_SOURCE_DIR;

std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> readmeLines()
{
    std::vector<std::string> lines;
    std::istringstream text(readText(kSourceDir / "README.md"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// One "$ command" of a console block and the lines shown under it.
struct SExample {
    int line = 0;  // of the README, from 1
    std::string command;
    std::vector<std::string> shown;
};

std::vector<SExample> consoleExamples(const std::vector<std::string>& lines)
{
    std::vector<SExample> examples;
    bool inBlock = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!inBlock) {
            inBlock = line == "```console";
            continue;
        }
        if (line.rfind("```", 0) == 0) {
            inBlock = false;
        } else if (line.rfind("$ ", 0) == 0) {
            examples.push_back({static_cast<int>(i + 1), line.substr(2), {}});
        } else if (!line.empty() && !examples.empty()) {
            examples.back().shown.push_back(line);
        }
    }
    return examples;
}

// A shown line against a printed one: "..." stands for any text.
bool lineMatches(const std::string& shown, const std::string& printed)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t dots; (dots = shown.find("...", start)) != std::string::npos; start = dots + 3)
        pieces.push_back(shown.substr(start, dots - start));
    pieces.push_back(shown.substr(start));
    if (pieces.size() == 1) return shown == printed;
    if (printed.compare(0, pieces.front().size(), pieces.front()) != 0) return false;
    size_t at = pieces.front().size();
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        at = printed.find(pieces[i], at);
        if (at == std::string::npos) return false;
        at += pieces[i].size();
    }
    const std::string& last = pieces.back();
    return printed.size() >= at + last.size() && printed.compare(printed.size() - last.size(), last.size(), last) == 0;
}

// The printed lines (a carriage return ends a progress line as a new line
// does), without trailing blanks.
std::vector<std::string> printedLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n' || c == '\r') lines.emplace_back();
        else lines.back() += c;
    }
    for (std::string& line : lines) line.erase(line.find_last_not_of(" \t") + 1);
    return lines;
}

// The first shown line that is not printed, in order; empty when all are.
std::string missingLine(const std::vector<std::string>& shown, const std::string& output)
{
    const std::vector<std::string> printed = printedLines(output);
    auto next = printed.begin();
    for (const std::string& line : shown) {
        next = std::find_if(next, printed.end(), [&](const std::string& p) { return lineMatches(line, p); });
        if (next == printed.end()) return line;
        ++next;
    }
    return {};
}

std::string firstWord(const std::string& command) { return command.substr(0, command.find(' ')); }

// The programs the guide runs, by the name a user types.
const std::map<std::string, std::string> kGuidePrograms = {
    {"makesample", PROGRAM_MAKESAMPLE}, {"zavedit", PROGRAM_ZAVEDIT},   {"rawpack", PROGRAM_RAWPACK},
    {"rawunpack", PROGRAM_RAWUNPACK},   {"rawcut", PROGRAM_RAWCUT},     {"rawweld", PROGRAM_RAWWELD},
    {"maptiler", PROGRAM_MAPTILER},     {"rawsmooth", PROGRAM_RAWSMOOTH}, {"demgrid", PROGRAM_DEMGRID},
    {"meshtext", PROGRAM_MESHTEXT},     {"tgamerge", PROGRAM_TGAMERGE}, {"k3mconv", PROGRAM_K3MCONV},
    {"palquant", PROGRAM_PALQUANT},
};

// The built programs' folders first, then the system's own (where the
// Debian peers live): the guide's commands find nothing else.
std::string guidePath()
{
    std::set<std::string> folders;
    std::string path;
    for (const auto& [name, program] : kGuidePrograms) {
        const std::string folder = fs::path(program).parent_path().string();
        if (folders.insert(folder).second) path += folder + ":";
    }
    return path + "/usr/bin:/bin";
}

TEST(ReadmeGuide, ShownLinesMatchWhatIsPrintedInOrder)
{
    struct Case {
        std::vector<std::string> shown;
        std::string output;
        std::string missing;
    };
    const Case cases[] = {
        {{"a", "c"}, "a\nb\nc\n", ""},
        {{"c", "a"}, "a\nb\nc\n", "a"},
        {{"x ... z"}, "x 12 z  \n", ""},
        {{"x ... z"}, "x 12 zz y\n", "x ... z"},
        {{"... done"}, "50%...\rall done\n", ""},
        {{"b...d...f"}, "bcdef\n", ""},
        {{"b...d...f"}, "bcfed\n", "b...d...f"},
        {{"exact"}, "exactly\n", "exact"},
    };
    for (const Case& c : cases) EXPECT_EQ(missingLine(c.shown, c.output), c.missing) << c.output;
}

TEST(ReadmeGuide, FindsTheCommandsOfConsoleBlocksOnly)
{
    const std::vector<std::string> lines = {"    $ not run", "```console", "$ one a", "shown", "", "$ two",
                                            "```",          "$ after",    "```sh",   "$ not run", "```"};
    const std::vector<SExample> examples = consoleExamples(lines);
    ASSERT_EQ(examples.size(), 2u);
    EXPECT_EQ(examples[0].line, 3);
    EXPECT_EQ(examples[0].command, "one a");
    EXPECT_EQ(examples[0].shown, std::vector<std::string>{"shown"});
    EXPECT_EQ(examples[1].command, "two");
    EXPECT_TRUE(examples[1].shown.empty());
}

TEST(ReadmeGuide, EveryCommandRunsOnAFreshSampleFolder)
{
    const std::vector<SExample> examples = consoleExamples(readmeLines());
    // Each program of the guide has an example of its own.
    std::set<std::string> run;
    for (const SExample& example : examples) run.insert(firstWord(example.command));
    for (const auto& [name, program] : kGuidePrograms) EXPECT_TRUE(run.count(name)) << name << " has no example";

    TempFolder scratch;
    const fs::path work = scratch.path() / "work";
    fs::create_directories(work);
    fs::create_directories(scratch.path() / "run");
    fs::create_directories(scratch.path() / "home");
    fs::path here = work;
    const std::string path = guidePath();
    for (const SExample& example : examples) {
        SCOPED_TRACE("README.md:" + std::to_string(example.line) + ": $ " + example.command);
        // A folder change holds for the commands after it, as in a shell.
        if (firstWord(example.command) == "cd") {
            here = here / example.command.substr(3);
            ASSERT_TRUE(fs::is_directory(here));
            continue;
        }
        test_support::ProgramRun call;
        call.program = "/usr/bin/env";
        call.args = {"PATH=" + path,
                     "HOME=" + scratch.file("home"),
                     "XDG_CONFIG_HOME=" + scratch.file("home/config"),
                     "XDG_RUNTIME_DIR=" + scratch.file("run"),
                     "SDL_VIDEODRIVER=dummy",
                     "SDL_AUDIODRIVER=dummy",
                     "/bin/sh",
                     "-c",
                     example.command};
        call.folder = here.string();
        const test_support::ProgramResult result = test_support::runProgram(call);
        const std::string printed = result.out + result.err;
        EXPECT_EQ(result.exitCode, 0) << printed;
        EXPECT_EQ(missingLine(example.shown, printed), "") << "printed:\n" << printed;
    }
}

// The folders of src/, as the table writes them ("src/sim/body/").
std::set<std::string> sourceFolders()
{
    std::set<std::string> folders;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / "src"))
        if (entry.is_directory()) folders.insert(fs::relative(entry.path(), kSourceDir).generic_string() + "/");
    return folders;
}

// The rows of the layout table: the folder of the first cell and the text of
// the second.
std::multimap<std::string, std::string> layoutRows(const std::vector<std::string>& lines)
{
    std::multimap<std::string, std::string> rows;
    bool inLayout = false;
    for (const std::string& line : lines) {
        if (line.rfind("## ", 0) == 0) inLayout = line == "## Layout";
        if (!inLayout || line.rfind("| `", 0) != 0) continue;
        const size_t end = line.find('`', 3);
        const size_t text = line.find('|', end);
        if (end == std::string::npos || text == std::string::npos) continue;
        rows.emplace(line.substr(3, end - 3), line.substr(text + 1));
    }
    return rows;
}

TEST(ReadmeLayout, NamesEveryFolderOfSrcOnce)
{
    const std::multimap<std::string, std::string> rows = layoutRows(readmeLines());
    ASSERT_FALSE(rows.empty()) << "README.md has no layout table";
    const std::set<std::string> folders = sourceFolders();
    for (const auto& [folder, text] : rows) {
        if (folder.rfind("src/", 0) != 0) continue;
        EXPECT_EQ(rows.count(folder), 1u) << folder << " has more than one row";
        EXPECT_TRUE(folders.count(folder)) << folder << " has a row but is not in src/";
    }
    for (const std::string& folder : folders) {
        if (rows.count(folder)) continue;
        // Else its parent's row names it as "`name/`".
        const fs::path inner = fs::path(folder).parent_path();
        const std::string parent = inner.parent_path().generic_string() + "/";
        const std::string named = "`" + inner.filename().string() + "/`";
        const auto row = rows.find(parent);
        EXPECT_TRUE(row != rows.end() && row->second.find(named) != std::string::npos)
            << folder << " is named neither in a row of its own nor as " << named << " in the row of " << parent;
    }
}

}  // namespace
