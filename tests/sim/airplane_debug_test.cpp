// The airplane's debug page over the 3-D view.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "airplane_fakes.h"
#include "foundation/geodesy/magnetic_variation.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "sim/airplane/airplane_control.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/temp_folder.h"

namespace {

using namespace airplane_test;

// One line of text as it was drawn, kept with its position so that wording and layout can both be
// checked.
struct SAutopilotLine {
    int x;
    int y;
    std::string text;
};
// Global because the draw hook is a plain function pointer, whose function can capture nothing.
// SetUp empties it so no test sees another's lines.
std::vector<SAutopilotLine> gAutopilotLines;
void recordLine(int x, int y, const char* text) { gAutopilotLines.push_back({x, y, text}); }

class LineAutopilot : public CRecordingAutopilotTargets {
public:
    // Passes the page's own cursor on to PrintTextLine, so the page continues below this text. In
    // mode 1 it is the 28th line, at y = 20 + 27 * 10 = 290, and the line after it must land at
    // 300.
    void DrawDebug(int& x, int& y) override { PrintTextLine(&x, &y, "hold alt"); }
};

// An airplane control whose targets, goal and autopilot the test chooses.
class PageControl : public CPlaceholderAirplaneControl {
public:
    // Distances are in feet, 6076 to the nautical mile: target 0 becomes the page's "Nav1: 90.0
    // 2" and any other the "Seg: 45.5    1" line.
    void GetNavigationTarget(int which, double& bearing, double& distance) override
    {
        bearing = which == 0 ? 90.0 : 45.5;
        distance = which == 0 ? 2.0 * 6076.0 : 6076.0;
    }
    const char* GetGoalLabel() override { return "Climb"; }
    CAutopilotTargetsRole& GetAutopilot() override { return autopilot; }
    LineAutopilot autopilot;
};

class PageAirplane : public TestAirplane {
public:
    void SetDisplayMode(int32_t mode) { mInfoDisplayMode = mode; }
};

// An automatic command of 0.5 on a travel of 20 degrees gives 0.5 * 20 = 10, the page's "ape:
// 10.00".
class CommandedElevator : public FakeSurface<CElevatorControlRole> {
public:
    double GetAutomaticCommand() override { return 0.5; }
    double GetMaximumDeflection() override { return 20.0; }
};

class HighLift : public CHighLiftControlRole {
public:
    void NextPosition() override { }
    int32_t GetPosition() override { return 2; }
};

class DebugPageTest : public ::testing::Test {
protected:
    // The magnetic model's file in a scratch data folder, at a fixed date.
    DebugPageTest() : current(folder.path())
    {
        std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/wmm/WMM2020.COF", std::ios::binary);
        folder.write("DATA/MAGVAR.DAT",
            std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
        // The unary plus turns the lambda into the function pointer the hook takes. The earth's
        // field drifts from year to year, so a running clock would change the computed variation
        // between runs.
        previousTime = setSimulationTimeHook(+[] {
            CVRKTime t;
            t.SetDate(7, 1, 2021);
            return t;
        });
    }
    ~DebugPageTest() override { setSimulationTimeHook(previousTime); }

    void SetUp() override
    {
        gAutopilotLines.clear();
        savedDraw = gPrintTextDraw;
        savedHeight = gPrintTextLineHeight;
        gPrintTextDraw = &recordLine;
        gPrintTextLineHeight = [] { return 10; };
        savedSystems = gAircraftSystemsHooks;
        savedPilot = gVehicleEquipmentHooks.pilot;
        savedControl = getTypeCreator('cont', CAirplaneControlRole::kType);
        // Has to precede the airplane's construction: the control is created there through this
        // registry entry, so a later change would leave the airplane with the ordinary control.
        setTypeCreator('cont', CAirplaneControlRole::kType, [] { return static_cast<CStreamableObject*>(new PageControl); });
        airplane = std::make_unique<PageAirplane>();
        // The page shows z as u, x as v and y as w. 168.9 / 1.689 gives 100 knots, and 2 ft/s
        // upward gives 120 ft/min. The angles follow: alpha is -atan(2 / 168.9) = -0.678 degrees,
        // beta atan(1 / 168.9) = 0.339.
        airplane->SetBodyAirVelocity(SVector(1.0, 2.0, 168.9));
        // One g upward, which the page gives as "g: 1.000000".
        airplane->SetBodyAcceleration(SVector(0.0, 32.174, 3.0));
        // The airplane is handed the addresses of fixture members, so these have to outlive it. It
        // is declared after them and reset first in TearDown.
        airplane->Associate(&elevator);
        airplane->Associate(&trim);
        airplane->Associate(&highLift);
        trim.angle = 1.5;
    }
    void TearDown() override
    {
        // Destroyed while the test's hooks are still in place, so that what the hooks made is also
        // taken down under them.
        airplane.reset();
        gPrintTextDraw = savedDraw;
        gPrintTextLineHeight = savedHeight;
        gAircraftSystemsHooks = savedSystems;
        gVehicleEquipmentHooks.pilot = savedPilot;
        setTypeCreator('cont', CAirplaneControlRole::kType, savedControl);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const SAutopilotLine& line : gAutopilotLines) texts.push_back(line.text);
        return texts;
    }

    // Declared before `current`, whose constructor needs its path. Destruction runs the other way,
    // so `current` is gone before the folder.
    test_support::TempFolder folder;
    test_support::CurrentFolder current;
    SimulationTimeHook previousTime = nullptr;
    PrintTextDrawHook savedDraw = nullptr;
    PrintTextLineHeightHook savedHeight = nullptr;
    SAircraftSystemsHooks savedSystems;
    SPilotEntry savedPilot;
    CreationCallback savedControl = nullptr;
    CommandedElevator elevator;
    FakeElevatorTrim trim;
    HighLift highLift;
    std::unique_ptr<PageAirplane> airplane;
};

TEST_F(DebugPageTest, ModeOneShowsTheAirplaneDataInOrder)
{
    // Returning true is what brings in the closing fdP and fdR lines with these two values.
    gAircraftSystemsHooks.flightDirector = [](CVehicle&, double& pitch, double& roll) {
        pitch = 3.0;
        roll = -4.0;
        return true;
    };
    airplane->SetDisplayMode(1);
    airplane->SetMagneticVariation(-5.0);
    airplane->DrawInfoText();
    char variation[64];
    // The stored variation, -5, comes first and the model's value in brackets. The latter is
    // computed here by the same function, so this line tests the page's format and not the
    // magnetic model.
    std::snprintf(variation, sizeof variation, "MagVar:-5.00 (%5.2f)", computeMagneticVariation(airplane->GetPosition()));
    const std::vector<std::string> expected = {
        "V:  100.0",
        "alt:    0.0",
        "Ralt:    0.0",
        "vsi:  120.0",
        "roll:    0.0",
        "pitch:    0.0",
        "yaw:    0.0",
        "wt: 0.000000",
        " ",
        "Qerror:0.000000",
        "u: 168.900000",
        "v: 1.000000",
        "w: 2.000000",
        "ud: 3.000000",
        "vd: 0.000000",
        "wd: 32.174000",
        "p: 0.000000",
        "q: 0.000000",
        "r: 0.000000",
        "cl: 0.000000",
        "cd: 0.000000",
        "L: 0.000000",
        "D: 0.000000",
        "alph: -0.678426",
        "beta: 0.339225",
        "mach: 0.00",
        "AI Pilot(0)",
        "hold alt",
        "de:   0.00",
        "da:   0.00",
        "dr:   0.00",
        "df:   0.00",
        "te:   1.50",
        "ta:   0.00",
        "tr:   0.00",
        "ape:  10.00",
        "apa:   0.00",
        "apr:   0.00",
        " ",
        "L/D: 0.000000",
        "g: 1.000000",
        "Nav1: 90.0    2",
        "Seg: 45.5    1",
        "Climb",
        "2.000000",
        variation,
        "fdP 3.000000",
        "fdR -4.000000",
    };
    EXPECT_EQ(Texts(), expected);
    ASSERT_FALSE(gAutopilotLines.empty());
    // The lines share one column and step down by the hooked height of 10 from y = 20, so a
    // skipped or doubled advance shows up at the first line after it.
    for (size_t i = 0; i < gAutopilotLines.size(); ++i) {
        EXPECT_EQ(gAutopilotLines[i].x, 520);
        EXPECT_EQ(gAutopilotLines[i].y, 20 + 10 * static_cast<int>(i));
    }
}

TEST_F(DebugPageTest, TheModesChooseTheirPages)
{
    // Static because the hooks below are lambdas without captures. They are reset for each case in
    // the loop.
    static int sPilotX = 0;
    static int sPilotPages = 0;
    gVehicleEquipmentHooks.pilot.create = [](CVehicle&, STag) -> CEquipment* { return new CStreamableObject; };
    gVehicleEquipmentHooks.pilot.drawDebug = [](CEquipment&, int& x, int&) {
        sPilotX = x;
        ++sPilotPages;
    };
    airplane->SetAIPilotObject(new CStreamableObject);
    // Mode 0 draws nothing. Modes 2 to 4 draw the eight lines from "V:" to "wt:", and mode 3 also
    // calls the pilot's page once, at x = 400.
    struct Case {
        int32_t mode;
        size_t lines;
        int pilotPages;
    } cases[] = {
        {0, 0, 0},
        {2, 8, 0},
        {3, 8, 1},
        {4, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        gAutopilotLines.clear();
        sPilotPages = 0;
        sPilotX = 0;
        airplane->SetDisplayMode(c.mode);
        airplane->DrawInfoText();
        EXPECT_EQ(gAutopilotLines.size(), c.lines);
        // Mode 0 leaves the list empty, and back() on an empty vector is undefined.
        if (!gAutopilotLines.empty()) {
            EXPECT_EQ(gAutopilotLines.back().text, "wt: 0.000000");
        }
        EXPECT_EQ(sPilotPages, c.pilotPages);
        if (c.pilotPages) {
            EXPECT_EQ(sPilotX, 400);
        }
    }
}

TEST_F(DebugPageTest, WithoutAFlightDirectorItsLinesAreLeftOut)
{
    gAircraftSystemsHooks.flightDirector = [](CVehicle&, double&, double&) { return false; };
    airplane->SetDisplayMode(1);
    airplane->DrawInfoText();
    ASSERT_FALSE(gAutopilotLines.empty());
    // rfind from position 0 can match only at the start, so this asks whether the last line begins
    // with "MagVar:".
    EXPECT_EQ(gAutopilotLines.back().text.rfind("MagVar:", 0), 0u);
}

TEST_F(DebugPageTest, AFullySimulatedAirplaneShowsItsIndicatedSpeedToo)
{
    airplane->SetFullSimulation();
    airplane->SetDisplayMode(4);
    airplane->DrawInfoText();
    ASSERT_FALSE(gAutopilotLines.empty());
    // The second figure is the indicated speed. It equals the true speed because the airplane is
    // at altitude 0.
    EXPECT_EQ(gAutopilotLines.front().text, "V:  100.0  100.0");
}

} // namespace
