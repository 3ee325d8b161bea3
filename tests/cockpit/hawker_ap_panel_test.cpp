// The Hawker autopilot controller ('happ') over a fake master panel: the
// pictures' frames from the panel's states (right wins on the turn knob,
// down on the pitch wheel, a light's frame held to its art), the held
// controls that let go once at the release, every button under the point
// acting, and the rest pictures without a master panel.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "autopilot_fakes.h"
#include "cockpit/autopilot/hawker_ap_panel.h"

namespace autopilot_test {
namespace {

// The gauge at (10, 20); area i of 'left', 'rght', 'up__', 'down', 'xfer',
// 'turb', 'ydon', 'ydof', 'apon', 'apof' at x 10 i .. 10 i + 8, rows 0..8.
constexpr int32_t kHawkerX = 10, kHawkerY = 20;
constexpr const char* kHawkerAreas[] = {"left", "rght", "up__", "down", "xfer", "turb", "ydon", "ydof", "apon", "apof"};

int32_t hawkerX(const std::string& tag)
{
    for (int i = 0; i < 10; ++i)
        if (tag == kHawkerAreas[i]) return kHawkerX + 10 * i + 2;
    return -1;
}

std::string hawkerTags(const char* apLight = "aplight.pbg", const std::string& apon = "")
{
    std::string tags = "<size>\n10\n20\n200\n40\n<conn>\nMrAp\n";
    for (int i = 0; i < 10; ++i) {
        const std::string tag = kHawkerAreas[i];
        const bool lit = tag == "xfer" || tag == "turb";
        if (tag == "apon" && !apon.empty()) {
            tags += apon;
            continue;
        }
        tags += apArea(tag, 10 * i, 0, 10 * i + 8, 8, lit ? "<bmap>\napbtn.pbg\n" : "");
    }
    return tags + "<enga>\nydlight.pbg\n" + apLight + "\n<knob>\nturn.pbg\nwheel.pbg\n";
}

class HawkerPanelTest : public AutopilotTest {
protected:
    void SetUp() override
    {
        AutopilotTest::SetUp();
        writeSet("apbtn.pbg", 2, 3, 3);
        writeSet("ydlight.pbg", 2, 3, 3);
        writeSet("aplight.pbg", 2, 3, 3);
        writeSet("oneframe.pbg", 1, 3, 3);
        writeSet("turn.pbg", 3, 3, 3);
        writeSet("wheel.pbg", 3, 3, 3);
        vehicle.units.push_back(&master);
    }
    // The frames drawn: yaw-damper light, autopilot light, turn knob, pitch
    // wheel, transfer, turbulence.
    static std::vector<int> drawnFrames(CGauge& gauge)
    {
        GlyphFrame frame(220, 70);
        gauge.Draw(gauge.GetLayer());
        std::vector<int> frames;
        for (const char* tag : {"ydon", "apon", "left", "up__", "xfer", "turb"})
            frames.push_back(frameAt(frame, hawkerX(tag) - 1, kHawkerY + 1));
        return frames;
    }

    FakeMasterPanel master;
};

TEST_F(HawkerPanelTest, PicturesFollowTheSelectedSidesStates)
{
    auto gauge = make<CHawkerAPPanel>(hawkerTags());
    ASSERT_EQ(gauge->GetUnit(), &master);
    using Frames = std::vector<int>;
    const struct {
        const char* name;
        std::map<std::string, bool> states;
        bool on;
        Frames frames;
    } cases[] = {
        {"at rest", {}, true, {0, 0, 1, 1, 0, 0}},
        {"turning left, pitching up", {{"left", true}, {"up", true}}, true, {0, 0, 0, 2, 0, 0}},
        {"both turns: right wins; both pitches: down wins",
            {{"left", true}, {"right", true}, {"up", true}, {"down", true}}, true, {0, 0, 2, 0, 0, 0}},
        {"engaged, yaw damper, second side, turbulence", {{"ap", true}, {"yd", true}, {"side", true}, {"turb", true}},
            true, {1, 1, 1, 1, 1, 1}},
        {"off: only the autopilot light", {{"ap", true}, {"yd", true}, {"side", true}, {"turb", true}}, false,
            {0, 1, 1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        master.states = c.states;
        master.SetCircuitState(c.on ? 1 : 0);
        EXPECT_EQ(drawnFrames(*gauge), c.frames) << c.name;
    }
    // An engaged light with a single picture shows that one.
    master.states = {{"ap", true}};
    auto single = make<CHawkerAPPanel>(hawkerTags("oneframe.pbg"));
    EXPECT_EQ(drawnFrames(*single)[1], 0);
}

TEST_F(HawkerPanelTest, HeldControlsLetGoOnceAtTheRelease)
{
    auto gauge = make<CHawkerAPPanel>(hawkerTags());
    const struct {
        const char* area;
        const char* call;
    } cases[] = {{"left", "TurnLeft"}, {"rght", "TurnRight"}, {"up__", "PitchUp"}, {"down", "PitchDown"}};
    for (const auto& c : cases) {
        master.calls.clear();
        ASSERT_EQ(press(*gauge, hawkerX(c.area), kHawkerY + 4), 1) << c.area;
        for (int poll = 0; poll < 4; ++poll) EXPECT_EQ(gauge->MouseHeld(0, 0, kLeft), 1);
        // Released anywhere.
        gauge->MouseReleased(300, 300, kLeft);
        gauge->MouseReleased(300, 300, kLeft);
        EXPECT_EQ(master.calls, (std::vector<std::string>{std::string(c.call) + " 1", std::string(c.call) + " 0"}));
        EXPECT_EQ(gauge->GetPressedArea(), nullptr);
    }
}

TEST_F(HawkerPanelTest, EveryButtonUnderThePointActs)
{
    // 'apon' over 'ydon' as well as in its own place.
    auto gauge = make<CHawkerAPPanel>(hawkerTags("aplight.pbg", apArea("apon", 60, 0, 88, 8)));
    const struct {
        const char* area;
        std::vector<std::string> calls;
    } cases[] = {
        {"ydon", {"SetYawDamper 1", "SetAutopilot 1"}},
        {"ydof", {"SetYawDamper 0", "SetAutopilot 1"}},
        {"apof", {"SetAutopilot 0"}},
        {"turb", {"SetTurbulenceMode 1"}},
        {"xfer", {"Transfer"}},
    };
    for (const auto& c : cases) {
        master.calls.clear();
        EXPECT_EQ(press(*gauge, hawkerX(c.area), kHawkerY + 4), 0) << c.area;
        EXPECT_EQ(master.calls, c.calls) << c.area;
    }
}

TEST_F(HawkerPanelTest, WithoutAMasterPanelRestPicturesAndNoCalls)
{
    AnsweringUnit standIn('MrAp');
    vehicle.units = {&standIn};
    auto gauge = make<CHawkerAPPanel>(hawkerTags());
    EXPECT_EQ(gauge->GetUnit(), nullptr);
    EXPECT_EQ(drawnFrames(*gauge), (std::vector<int>{0, 0, 1, 1, 0, 0}));
    for (const char* tag : kHawkerAreas) EXPECT_EQ(press(*gauge, hawkerX(tag), kHawkerY + 4), 0) << tag;
    gauge->MouseReleased(hawkerX("left"), kHawkerY + 4, kLeft);
    EXPECT_TRUE(standIn.commands.empty());
    EXPECT_TRUE(master.calls.empty());
}

} // namespace
} // namespace autopilot_test
