// The multiplayer library in the program: zavedit's start-up installs its
// log and its classes, and the engine's start opens "ROAMING Log.txt" in the
// working folder and its end closes it. Run in a child process, so that the
// hooks the program sets reach no other test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/app/zavedit_main.h"
#include "roaming/roam_install.h"
#include "roaming/entities/roam_creator.h"
#include "shell/startup/engine_startup.h"
#include "support/headless_app.h"
#include "support/temp_folder.h"
#include "systems/program_world.h"

namespace {

// Checks that start-up connects the ROAMING log and the message and entity types to the engine,
// and that starting and stopping the application writes the log's header and trailer. The
// scenarios run in child processes: failChild ends one with a non-zero code for the step that
// failed, while _Exit(0) gives the code EXPECT_EXIT waits for. The hooks have to be installed
// before the log is opened, because opening and closing go through them.
class RoamProgramTest : public test_support::HeadlessAppTest { };

// Binary mode keeps line ends as they were written. A missing file gives an empty list, and a
// final line break adds no entry of its own.
std::vector<std::string> roamingLogLines()
{
    std::ifstream file("ROAMING Log.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// The text of a line after its empty source column; "" when it has none.
std::string afterColumn(const std::string& line)
{
    // The column takes 68 characters, so a 70-character rule makes a line of 138, or 139 with its
    // line break.
    const std::string column = "\t" + std::string(66, ' ') + "\t";
    return line.rfind(column, 0) == 0 ? line.substr(column.size()) : "";
}

[[noreturn]] void failChild(int code, const char* what)
{
    // _Exit runs no destructors or exit handlers, so the reason is written and flushed before it.
    std::fprintf(stderr, "%s\n", what);
    std::fflush(stderr);
    std::_Exit(code);
}

// The line written beforehand must be gone after the start: six lines in total prove that opening
// replaces the file instead of appending. Closing then adds five entries, four trailer lines and
// an empty one, which makes eleven.
TEST_F(RoamProgramTest, TheEngineOpensAndClosesTheRoamingLog)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            if (!gEngineStartupHooks.openRoamingLog || !gEngineStartupHooks.closeRoamingLog)
                failChild(2, "log hooks unset");
            for (const uint32_t type : {'newE', 'remE', 'nwpl', 'pupd', 'nzpl', 'zlpu', 'lmic'})
                if (!gRoamMessageCreator.Find(type)) failChild(3, "message type missing");
            for (const uint32_t type : {'plyr', 'zplr'})
                if (!gRoamEntityCreator.Find(type)) failChild(3, "entity type missing");
            std::ofstream("ROAMING Log.txt") << "from an earlier run\n";

            systems_test::QuitAtOnce app;
            if (!app.InitInstance()) failChild(4, "no start");
            const std::vector<std::string> opened = roamingLogLines();
            if (opened.size() != 6) failChild(5, "not six header lines");
            if (opened[0].size() + 1 != 139 || afterColumn(opened[0]) != std::string(70, '/'))
                failChild(6, "first header line");
            if (afterColumn(opened[1]) != "//  Open ROAMING Log File") failChild(6, "second header line");
            if (afterColumn(opened[2]).rfind("//  Date: ", 0) != 0 || afterColumn(opened[2]).size() < 20)
                failChild(6, "date line");
            if (afterColumn(opened[5]) != std::string(70, '-')) failChild(6, "last header line");

            app.ExitInstance();
            const std::vector<std::string> closed = roamingLogLines();
            if (closed.size() != 11) failChild(7, "not four trailer lines");
            if (afterColumn(closed[6]) != std::string(70, '-') ||
                afterColumn(closed[7]) != "//  Close ROAMING Log File" ||
                afterColumn(closed[8]).rfind("//  Date: ", 0) != 0 || afterColumn(closed[9]) != std::string(70, '/') ||
                !closed[10].empty())
                failChild(8, "trailer");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The refusal count is set by hand after the install and before the open, since the report is
// written while the log opens. It follows the six header lines, at index 6, and is compared at its
// start and end only, leaving the source column between them free.
TEST(RoamInstall, RegistrationsTheTableRefusedAreReportedWhenTheLogOpens)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    EXPECT_EXIT(
        {
            installRoaming();
            gRoamEntityRegistrations.refused = 3;
            gEngineStartupHooks.openRoamingLog();
            gEngineStartupHooks.closeRoamingLog();
            const std::vector<std::string> lines = roamingLogLines();
            const std::string report = "\t3 registrations refused: registration table full";
            if (lines.size() < 7 || lines[6].rfind("***\t", 0) != 0 || lines[6].size() < report.size() ||
                lines[6].substr(lines[6].size() - report.size()) != report)
                failChild(1, "no report");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
