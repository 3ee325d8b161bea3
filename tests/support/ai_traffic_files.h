#pragma once
// The sample traffic as a goal file flies it: the sample folder's N1AI
// (world\aiplane.air, parked beside SMP's runway 36 in world\aitraffic.sit)
// without its AI pilot, its AI control given a goal file in its 'apAI'; a
// second airplane, N2AI, parked beside it with a goal file of its own when
// asked. And the program started on that folder in a death test's child,
// with frames of 1/30 s.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "atc/ai_goals/goal_manager.h"
#include "atc/control/airplane_control.h"
#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/time/frame_time.h"
#include "platform/path.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/settings.h"
#include "sim/airplane/airplane.h"
#include "sim/sample_traffic.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/windows/main_window.h"
#include "sky/weather/sample_weather.h"

namespace traffic_files {

// A goal entry of the type with the items inside its object.
inline std::string goalEntry(const std::string& type, const std::string& items = "")
{
    return "<goal>\n" + type + "\n<bgno>\n" + items + "<endo>\n";
}

inline std::string goalFile(const std::string& entries) { return "<bgno>\n" + entries + "<endo>\n"; }

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Cuts [from, the end of the line holding `to` after it) out of the text;
// false when either is missing.
inline bool cutBlock(std::string& text, const std::string& from, const std::string& to)
{
    const size_t start = text.find(from);
    if (start == std::string::npos) return false;
    const size_t end = text.find(to, start);
    if (end == std::string::npos) return false;
    text.erase(start, text.find('\n', end) + 1 - start);
    return true;
}

// The sample world and traffic in the data folder, N1AI flying the goal
// file `goalFile` (world\<name>, written when its text is not empty) and,
// when `secondGoalFile` is given, N2AI flying that one; extra items go into
// N1AI's description after its control. False, with the reason, on failure.
inline bool writeTrafficWorld(const std::string& data, const std::string& goalFileName, const std::string& goalText,
    std::string* error, const std::string& secondGoalFileName = "", const std::string& extraItems = "")
{
    if (!writeSampleWorld(data, error, writeSampleWeatherFile)) return false;
    if (!writeSampleTraffic(data, error, writeSampleTrafficWeatherFile)) return false;
    const std::string world = platform::resolvePath("world", data);
    const std::string description = readText(world + "/aiplane.air");
    const std::string control = "<apAI> ---- AI control ----\n";
    const size_t at = description.find(control);
    const size_t body = at == std::string::npos ? at : description.find('\n', at + control.size());
    if (body == std::string::npos) {
        *error = "no AI control in aiplane.air";
        return false;
    }
    // The goal file named in the control, right after its begin line.
    const auto naming = [&](const std::string& name) {
        std::string text = description;
        text.insert(body + 1, "<gols> ---- goals ----\n<bgno>\n<glfn>\n" + name + "\n<endo>\n");
        const size_t end = text.rfind("<endo>");
        text.insert(end, extraItems);
        return text;
    };
    writeText(world + "/aiplane.air", naming(goalFileName));
    if (!goalText.empty()) writeText(world + "/" + goalFileName, goalText);
    std::string situation = readText(world + "/aitraffic.sit");
    if (!cutBlock(situation, "<pilt>", "<endo>")) {
        *error = "no AI pilot in aitraffic.sit";
        return false;
    }
    if (!secondGoalFileName.empty()) {
        writeText(world + "/aiplane2.air", naming(secondGoalFileName));
        const size_t first = situation.rfind("<wobj>");
        const size_t last = situation.rfind("<endo>");
        std::string second = situation.substr(first, last - first);
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"N1AI", "N2AI"}, {"aiplane.air", "aiplane2.air"}}) {
            for (size_t pos = second.find(from); pos != std::string::npos; pos = second.find(from, pos + to.size()))
                second.replace(pos, from.size(), to);
        }
        situation.insert(last, second);
    }
    writeText(world + "/aitraffic.sit", situation);
    return true;
}

class QuitAtOnce : public CVRKApp {
public:
    void OnFrame() override { gQuit = 1; }
};

// In the child: the program's own start-up and aitraffic.sit, running
// (editor mode off). Ends the child with 4 when the start fails and with 2
// when the situation does not load.
inline void startTraffic(QuitAtOnce& app)
{
    // The view: a small window in the corner, so that the frames are not
    // spent filling the screen.
    mainWinXPos = 0;
    mainWinYPos = 0;
    mainWinXSize = CMainWindow::kMinimumSize;
    mainWinYSize = CMainWindow::kMinimumSize;
    installZaveditServices();
    if (!app.InitInstance()) std::_Exit(4);
    try {
        gSituation->LoadSituationFile("aitraffic", 1);
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "load: %s\n", e.getMessage());
        std::_Exit(2);
    }
    gEditorMode = 0;
    gSimulateFlag = 1;
}

inline CAirplane* airplaneNamed(const char* name)
{
    return dynamic_cast<CAirplane*>(gSituation->FindByName(name));
}

inline CAirplaneControl* controlOf(CAirplane* airplane)
{
    return airplane ? dynamic_cast<CAirplaneControl*>(airplane->GetAirplaneControl()) : nullptr;
}

inline int goalCount(CAirplane* airplane)
{
    const CAirplaneControl* control = controlOf(airplane);
    const CGoalManager* goals = control ? control->GetGoalManager() : nullptr;
    return goals ? goals->GetEntryCount() : 0;
}

// One frame of 1/30 s.
inline void frame()
{
    gFrameTime = 2185;
    gSituation->RunFrame();
}

} // namespace traffic_files
