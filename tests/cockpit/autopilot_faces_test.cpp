// The King autopilot faces over a fake autopilot panel: the KFC 150's
// command table, its lamps and rocker pictures and the pitch command that
// always ends at the release; the KAP 140's annunciation texts; the KFC
// 200's lamps and marker lamps; the first King face's state word; and none
// of them sending anything to a unit that is not an autopilot panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "autopilot_fakes.h"
#include "cockpit/autopilot/autopilot_faces.h"
#include "cockpit/autopilot/king_autopilot_gauge.h"
#include "foundation/text/string_list.h"
#include "systems/cabin/radio_panels.h"

namespace autopilot_test {
namespace {

// The KFC 150 at (10, 20): area caNN at x 20 (NN - 1) .. + 8, y 0 .. 8 of
// the gauge, each with a six-frame set; lamp i at (20 i, 30).
constexpr int32_t kFaceX = 10, kFaceY = 20;

// Panel tags here are four characters, so the number is padded to two digits: 9 gives "ca09" and
// 10 gives "ca10". A number above 99 would break that width.
std::string caTag(int n) { return (n < 10 ? "ca0" : "ca") + std::to_string(n); }
// The middle of area n in panel coordinates, four pixels in from either side of its 8 pixel width:
// areaX(1) is 14 and areaX(8) is 10 + 140 + 4 = 154.
int32_t areaX(int n) { return kFaceX + 20 * (n - 1) + 4; }
constexpr int32_t kAreaY = kFaceY + 4;

// The order is shared: the index sets a lamp's place in lampTags() and the order in which
// litLamps() reports it. Expected lists must therefore follow it, for example "hdg_" before
// "nav_".
constexpr const char* kLampTags[] = {"fd__", "alt_", "hdg_", "gs__", "nav_", "apr_", "bc__", "trim", "ap__"};

// Builds the panel text of a face with the given number of areas. The extra text goes in after the
// last area, which is how tests add lamps or a marker section.
std::string faceTags(int areas, const std::string& extra = "", const char* rockerSet = "apbtn.pbg")
{
    // The 10 and 20 repeat kFaceX and kFaceY, and every sampled point depends on them, so change
    // them together. The group 'appl' is the one FakeAutopilotPanel answers by default.
    std::string tags = "<size>\n10\n20\n400\n60\n<conn>\nappl\n";
    for (int n = 1; n <= areas; ++n) {
        // Only area 9 takes the other set, since that is the area showing the rocker. Areas 8 and
        // 9 are both pressed for pitch, but the picture to check is in 9.
        const std::string set = n == 9 ? rockerSet : "apbtn.pbg";
        tags += apArea(caTag(n), 20 * (n - 1), 0, 20 * (n - 1) + 8, 8, "<bmap>\n" + set + "\n");
    }
    return tags + extra;
}

std::string lampTags()
{
    std::string tags;
    // Lamps give only a left and a top. The 20 pixel step leaves gaps between the 3 pixel wide
    // pictures, so one sample per lamp can't hit its neighbour.
    for (int i = 0; i < 9; ++i)
        tags += std::string("<") + kLampTags[i] + ">\nlamp.pbm\n" + std::to_string(20 * i) + "\n30\n";
    return tags;
}

// Each test builds its face with make() after the units are in place, because make() sends the
// face's request at once. Results are then read from the panel's command list or from the pixels
// of a drawn frame.
class AutopilotFaceTest : public AutopilotTest {
protected:
    void SetUp() override
    {
        AutopilotTest::SetUp();
        writeSet("apbtn.pbg", 6, 3, 3);
        // Two frames fewer than the usual six, for the case where the rocker asks for a frame its
        // set doesn't have.
        writeSet("short.pbg", 4, 3, 3);
        // Nine pixels of value 60, which is 0x3C, the grey litLamps() looks for. Changing one
        // without the other makes every lamp read as dark.
        writePicture("lamp.pbm", std::vector<uint8_t>(9, 60), 3, 3);
        // The vehicle keeps a plain pointer and doesn't own the panel. Tests that need another
        // unit replace the whole list before they build their face.
        vehicle.units.push_back(&autopilot);
    }
    // Presses area n, polls it, and releases it at (x, y) (the area itself
    // when x is 0).
    void click(CGauge& gauge, int n, int polls = 1, int32_t x = 0, int32_t y = kAreaY)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the area number
        // is printed to tell which click went wrong.
        ASSERT_EQ(press(gauge, areaX(n), kAreaY), 1) << n;
        for (int i = 0; i < polls; ++i) EXPECT_EQ(gauge.MouseHeld(areaX(n), kAreaY, kLeft), 1);
        // Zero stands for "no x given", so this helper can't release at x 0. The pitch test calls
        // the gauge directly for that case.
        gauge.MouseReleased(x ? x : areaX(n), y, kLeft);
    }
    // The lamps lit in the drawn frame, by tag.
    std::vector<std::string> litLamps(CGauge& gauge)
    {
        // The frame has to exist before Draw, which is handed only the layer, and stays alive
        // while the pixels are read.
        GlyphFrame frame(420, 90);
        gauge.Draw(gauge.GetLayer());
        std::vector<std::string> lit;
        // Samples one pixel inside the lamp's corner. For lamp 8 that is x 10 + 160 + 1 = 171 and
        // y 20 + 31 = 51.
        for (int i = 0; i < 9; ++i)
            if (frame.rgb(kFaceX + 20 * i + 1, kFaceY + 31) == 0x3C3C3Cu) lit.push_back(kLampTags[i]);
        return lit;
    }
    // The frame each of areas 1 to n shows, -1 for none.
    std::vector<int> areaFrames(CGauge& gauge, int n)
    {
        GlyphFrame frame(420, 90);
        gauge.Draw(gauge.GetLayer());
        std::vector<int> frames;
        // Frame k is painted in grey 10 + k, so even frame 0 differs from an unpainted black
        // pixel, which gives -1. The result is indexed from 0: area n is at n - 1.
        for (int i = 1; i <= n; ++i) frames.push_back(frameAt(frame, kFaceX + 20 * (i - 1) + 1, kFaceY + 1));
        return frames;
    }

    FakeAutopilotPanel autopilot;
};

TEST_F(AutopilotFaceTest, KFC150ButtonsSendTheCommandTableAtTheirRelease)
{
    auto face = make<CBKKFC150Gauge>(faceTags(11));
    ASSERT_EQ(face->GetPanel(), &autopilot);
    // A mode button sends the inverse of its mode, with any nonzero value counting as engaged:
    // '_Nav' 1 and 2 both give "_Nav 0". Area 10 reads '__FD' but commands 'fdOn', and area 11
    // sends "test 1" even with a test step running.
    const struct {
        int area;
        std::map<uint32_t, int32_t> modes;
        std::vector<std::string> sent;
    } cases[] = {
        {1, {{'apOn', 1}}, {"apOn 0"}},
        {1, {}, {"apOn 1"}},
        {2, {{'_Hdg', 1}}, {"_Hdg 0"}},
        {3, {{'_Nav', 2}}, {"_Nav 0"}},
        {3, {{'_Nav', 1}}, {"_Nav 0"}},
        {3, {}, {"_Nav 1"}},
        {4, {}, {"_Apr 1"}},
        {5, {{'__BC', 2}}, {"__BC 0"}},
        {7, {{'_Alt', 1}}, {"_Alt 0"}},
        {10, {}, {"fdOn 1"}},
        {10, {{'__FD', 1}}, {"fdOn 0"}},
        {11, {{'step', 3}}, {"test 1"}},
    };
    for (const auto& c : cases) {
        autopilot.modes = c.modes;
        autopilot.commands.clear();
        click(*face, c.area);
        // The click includes one poll, so a single entry also shows that holding a mode button
        // doesn't repeat its command.
        EXPECT_EQ(autopilot.commands, c.sent) << c.area;
        EXPECT_EQ(face->GetPressedArea(), nullptr);
    }
    // A button released off itself does nothing; the face area takes no press.
    autopilot.commands.clear();
    // Pressed on area 1 and released on area 2: neither the button left nor the one reached may
    // send its command.
    click(*face, 1, 1, areaX(2));
    EXPECT_EQ(press(*face, areaX(6), kAreaY), 0);
    EXPECT_TRUE(autopilot.commands.empty());
    // The command leaves the request's own data tag as it was.
    EXPECT_EQ(face->GetRequest().GetUser(EventMessage::DATATAG), 0);
}

TEST_F(AutopilotFaceTest, KFC150PitchCommandEndsAtEveryRelease)
{
    auto face = make<CBKKFC150Gauge>(faceTags(11));
    // The release points differ on purpose: on the rocker, off every area, on the AP button, and
    // at 0, 0. A pitch command left without its closing 0 would stay on, so each of them has to
    // send it.
    const struct {
        const char* name;
        int area;
        int32_t releaseX, releaseY;
        const char* command;
    } cases[] = {
        {"up released inside", 8, areaX(8), kAreaY, "__up"},
        {"up released outside", 8, 395, 75, "__up"},
        {"down released on another area", 9, areaX(1), kAreaY, "__dn"},
        // The panel's deactivation ends the capture with a release at 0, 0.
        {"up at the end of the capture", 8, 0, 0, "__up"},
    };
    for (const auto& c : cases) {
        autopilot.commands.clear();
        ASSERT_EQ(press(*face, areaX(c.area), kAreaY), 1);
        // The polls are made at the release point, not on the rocker, so the command must go on
        // repeating after the mouse has left the area.
        for (int poll = 0; poll < 3; ++poll) face->MouseHeld(c.releaseX, c.releaseY, kLeft);
        if (c.releaseX == 0) face->OnMouseUp(0, 0, 0);
        else face->MouseReleased(c.releaseX, c.releaseY, kLeft);
        const std::string on = std::string(c.command) + " 1";
        // Three polls give three "on" commands and the release gives the 0; the press itself sends
        // nothing. In the case that ends on area 1 the exact match also rules out an 'apOn'.
        EXPECT_EQ(autopilot.commands, (std::vector<std::string>{on, on, on, std::string(c.command) + " 0"})) << c.name;
    }
}

TEST_F(AutopilotFaceTest, KFC150LampsFollowTheModesAndAllShowDuringTheTest)
{
    auto face = make<CBKKFC150Gauge>(faceTags(11, lampTags()));
    using Lamps = std::vector<std::string>;
    const Lamps all(std::begin(kLampTags), std::end(kLampTags));
    // The test step overrides both the modes and the blink. Outside it, an armed mode lights HDG
    // beside its own lamp although '_Hdg' is not set, while '_Nav' 2 without '_ARM' lights NAV
    // alone.
    const struct {
        const char* name;
        std::map<uint32_t, int32_t> modes;
        Lamps lit;
    } cases[] = {
        {"nothing engaged", {}, {}},
        {"test step, no modes", {{'step', 1}}, all},
        {"test step while blinking dark", {{'step', 7}, {'blnk', 1}, {'_Nav', 1}}, all},
        {"AP, ALT, FD, GS, trim", {{'apOn', 1}, {'_Alt', 1}, {'__FD', 1}, {'__GS', 1}, {'trim', 1}},
            {"fd__", "alt_", "gs__", "trim", "ap__"}},
        {"NAV armed lights HDG", {{'_Nav', 1}, {'_ARM', 1}}, {"hdg_", "nav_"}},
        {"NAV coupled without ARM", {{'_Nav', 2}}, {"nav_"}},
        {"APR and BC blink dark", {{'_Apr', 1}, {'__BC', 2}, {'blnk', 1}}, {}},
        {"BC armed", {{'__BC', 1}, {'_ARM', 1}}, {"hdg_", "bc__"}},
    };
    for (const auto& c : cases) {
        autopilot.modes = c.modes;
        EXPECT_EQ(litLamps(*face), c.lit) << c.name;
    }
    autopilot.modes = {{'step', 1}};
    // Step 1 would light every lamp, so an empty result shows that the power state is checked
    // ahead of the test step.
    autopilot.SetCircuitState(0);
    EXPECT_TRUE(litLamps(*face).empty());
}

TEST_F(AutopilotFaceTest, KFC150ButtonAndRockerFrames)
{
    // With six frames the rocker rests at 1 when off and at 4 when on, and holding up adds one: 2
    // or 5. Down while on is 3. With four frames, 4 and 5 both fall back to the last frame, 3.
    const struct {
        const char* name;
        const char* rockerSet;
        bool on;
        int pressed;  // 0 none
        int rocker;   // the frame area 9 shows
        int button;   // the frame area 1 shows
        int face;     // area 6
    } cases[] = {
        {"off", "apbtn.pbg", false, 0, 1, 0, -1},
        {"off, up held", "apbtn.pbg", false, 8, 2, 0, -1},
        {"on", "apbtn.pbg", true, 0, 4, 1, 1},
        {"on, down held", "apbtn.pbg", true, 9, 3, 1, 1},
        {"on, up held", "apbtn.pbg", true, 8, 5, 1, 1},
        {"four-frame rocker, up held", "short.pbg", true, 8, 3, 1, 1},
        {"four-frame rocker, neutral", "short.pbg", true, 0, 3, 1, 1},
    };
    for (const auto& c : cases) {
        // The rocker set is read with the panel text, so each case needs a face of its own.
        auto face = make<CBKKFC150Gauge>(faceTags(11, "", c.rockerSet));
        autopilot.SetCircuitState(c.on ? 1 : 0);
        if (c.pressed) {
            ASSERT_EQ(press(*face, areaX(c.pressed), kAreaY), 1);
        }
        // Drawn while the button is still down. The press is on area 8 or 9, but the picture that
        // changes is always that of area 9.
        const std::vector<int> frames = areaFrames(*face, 9);
        EXPECT_EQ(frames[8], c.rocker) << c.name;
        EXPECT_EQ(frames[0], c.button) << c.name;
        EXPECT_EQ(frames[5], c.face) << c.name;
        if (c.pressed) face->MouseReleased(areaX(c.pressed), kAreaY, kLeft);
    }
}

TEST_F(AutopilotFaceTest, FacesOverAStandInTakeNoPressAndSendNothing)
{
    // A unit of the panel's group that is not an autopilot panel answers
    // the request.
    AnsweringUnit standIn('appl');
    vehicle.units = {&standIn};
    auto kfc150 = make<CBKKFC150Gauge>(faceTags(11, lampTags()));
    auto kap140 = make<CBKKAP140Gauge>(faceTags(6));
    auto kfc200 = make<CBKFC200Gauge>(faceTags(18));
    for (CAutopilotFace* face : std::initializer_list<CAutopilotFace*>{kfc150.get(), kap140.get(), kfc200.get()}) {
        EXPECT_EQ(face->GetPanel(), nullptr);
        // The request did find a receiver, so a null panel comes from the receiver's type and not
        // from an unanswered request.
        EXPECT_EQ(face->GetRequest().GetReceiver(), &standIn);
        // Runs to 11 for every face. The KAP 140 has six areas, so for it the later points lie on
        // no area, which must give 0 as well.
        for (int n = 1; n <= 11; ++n) EXPECT_EQ(press(*face, areaX(n), kAreaY), 0) << n;
        // A poll and a release without a press before them must do nothing, even over the pitch
        // area.
        face->MouseHeld(areaX(8), kAreaY, kLeft);
        face->MouseReleased(areaX(8), kAreaY, kLeft);
    }
    EXPECT_TRUE(standIn.commands.empty());
    // The KFC 150 draws nothing; the KFC 200 shows every lamp dark.
    {
        GlyphFrame frame(420, 90);
        kfc150->Draw(kfc150->GetLayer());
        EXPECT_EQ(frame.litCount(), 0);
    }
    EXPECT_EQ(areaFrames(*kfc200, 18), std::vector<int>(18, 0));
    // A panel answering later is taken; a stand-in answering after it
    // leaves the face without one again.
    vehicle.units = {&autopilot};
    // Asking again replaces the panel found earlier. The second round below shows that a failed
    // match clears the old pointer instead of keeping it.
    kfc150->RequestData();
    EXPECT_EQ(kfc150->GetPanel(), &autopilot);
    vehicle.units = {&standIn};
    kfc150->RequestData();
    EXPECT_EQ(kfc150->GetPanel(), nullptr);
}

TEST_F(AutopilotFaceTest, KAP140WritesOneLateralModeAndTheArmLetters)
{
    auto face = make<CBKKAP140Gauge>(faceTags(6));
    const int32_t line1 = kFaceY + 10;
    const int32_t line2 = line1 + gDigitalFont->lineHeight();
    const int32_t x = kFaceX + 40;
    const std::vector<SDrawnText> arm = {{'t', "A", kFaceX + 65, kFaceY + 10}, {'t', "R", kFaceX + 65, kFaceY + 16},
        {'t', "M", kFaceX + 65, kFaceY + 22}};
    // Appends to its own copy of the lines. The comparison is ordered, so the face must write its
    // mode lines first and then A, R and M from top to bottom.
    auto with = [](std::vector<SDrawnText> lines, const std::vector<SDrawnText>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    const struct {
        const char* name;
        std::map<uint32_t, int32_t> modes;
        std::vector<SDrawnText> drawn;
    } cases[] = {
        {"HDG with NAV armed", {{'_Hdg', 1}, {'_Nav', 1}, {'_ARM', 1}},
            with({{'d', "HDG", x, line1}, {'d', "NAV", x, line2}}, arm)},
        {"ROL with NAV armed", {{'ROL_', 1}, {'_Nav', 1}, {'_ARM', 1}}, with({{'d', "ROL", x, line1}}, arm)},
        {"NAV coupled takes line 1 from HDG", {{'_Hdg', 1}, {'_Nav', 2}}, {{'d', "NAV", x, line1}}},
        {"APR and REV: the first wins", {{'_Apr', 2}, {'__BC', 2}}, {{'d', "APR", x, line1}}},
        {"blinking dark", {{'_Nav', 2}, {'blnk', 1}}, {}},
        {"test step 6", {{'step', 6}}, {{'d', "HDG", x, line1}}},
        {"test step 3", {{'step', 3}}, {{'d', "REV", x, line1}}},
        {"test step 7 with HDG", {{'step', 7}, {'_Hdg', 1}}, {{'d', "ROL", x, line1}}},
    };
    for (const auto& c : cases) {
        autopilot.modes = c.modes;
        texts.clear();
        GlyphFrame frame(420, 90);
        face->Draw(face->GetLayer());
        EXPECT_EQ(texts, c.drawn) << c.name;
    }
    // Off: no text, the buttons dark.
    autopilot.modes = {{'_Hdg', 1}, {'apOn', 1}};
    autopilot.SetCircuitState(0);
    texts.clear();
    EXPECT_EQ(areaFrames(*face, 6), (std::vector<int>{0, 0, 0, 0, 0, -1}));
    EXPECT_TRUE(texts.empty());
    autopilot.SetCircuitState(1);
    // Only '_Hdg' and 'apOn' are set, yet all five buttons show frame 1: they light with the
    // power, not with their modes.
    EXPECT_EQ(areaFrames(*face, 6), (std::vector<int>{1, 1, 1, 1, 1, 1}));
    // Its buttons: AP, HDG, NAV, APR and REV.
    autopilot.modes.clear();
    // With the modes cleared each button sends a 1. The command list was never emptied in this
    // test, so the match also shows that the draws above sent nothing.
    for (int n = 1; n <= 5; ++n) click(*face, n);
    EXPECT_EQ(autopilot.commands, (std::vector<std::string>{"apOn 1", "_Hdg 1", "_Nav 1", "_Apr 1", "__BC 1"}));
}

// A marker panel whose lights the test sets.
class TestMarkers : public CMarkerPanel {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        // Returning 0 for other groups matters, because the vehicle stops at the first unit that
        // returns 1.
        if (id != 'getd' || group != 'mkr1' || !message) return 0;
        // The second argument passes the answering object, from which the face gets its marker
        // panel.
        message->SetInt(0, this);
        return 1;
    }
    int32_t IsOuterMarker() override { return outer; }
    int32_t IsMiddleMarker() override { return middle; }
    int32_t IsInnerMarker() override { return inner; }
    int32_t outer = 0, middle = 0, inner = 0;
};

TEST_F(AutopilotFaceTest, KFC200LampsMarkersAndButtons)
{
    // Declared before the face, so it is destroyed after the face that points to it.
    TestMarkers markers;
    vehicle.units.push_back(&markers);
    auto face = make<CBKFC200Gauge>(faceTags(18, "<mark>\n<bgno>\n<grou>\nmkr1\n<endo>\n"));
    ASSERT_EQ(face->GetMarkerPanel(), &markers);
    using Frames = std::vector<int>;
    // Entry i of a row is area i + 1. The six modes of the second row light areas 1, 3, 8, 9, 11
    // and 12. In the last row the autopilot's power alone darkens the marker lamps too, though all
    // three markers are on.
    const struct {
        const char* name;
        std::map<uint32_t, int32_t> modes;
        int outer, middle, inner;
        bool on;
        Frames frames;
    } cases[] = {
        {"dark", {}, 0, 0, 0, true, Frames(18, 0)},
        {"modes", {{'apOn', 1}, {'_Nav', 1}, {'__YD', 1}, {'aux2', 1}, {'_ARM', 1}, {'aux1', 1}}, 0, 0, 0, true,
            {1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
        {"outer marker is ca16, inner ca14", {}, 1, 0, 1, true,
            {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0}},
        {"middle marker", {}, 0, 1, 0, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"test", {{'step', 2}}, 0, 0, 0, true, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"off", {{'step', 2}, {'apOn', 1}}, 1, 1, 1, false, Frames(18, 0)},
    };
    for (const auto& c : cases) {
        autopilot.modes = c.modes;
        markers.outer = c.outer;
        markers.middle = c.middle;
        markers.inner = c.inner;
        autopilot.SetCircuitState(c.on ? 1 : 0);
        EXPECT_EQ(areaFrames(*face, 18), c.frames) << c.name;
    }
    autopilot.SetCircuitState(1);
    autopilot.modes = {{'_Alt', 1}};
    // Area 9 takes the press but sends nothing, so six clicks leave five commands. Unlike on the
    // KFC 150, a click on either pitch area (17 and 18) leaves a single 1 and no closing 0.
    for (int n : {6, 7, 8, 17, 18, 9}) click(*face, n);
    EXPECT_EQ(autopilot.commands, (std::vector<std::string>{"_Alt 0", "fdOn 1", "ydOn 1", "__up 1", "__dn 1"}));
}

// A face whose help box is recorded instead of drawn.
template <class Face> class HelpFace : public Face {
public:
    int DrawHelpText(const char* line1, const char* line2, const char*, const char*, int32_t) override
    {
        // Null lines are stored as empty strings, since a std::string can't be built from null. A
        // call thus always leaves two entries, and an empty list means that no help was drawn.
        help = {line1 ? line1 : "", line2 ? line2 : ""};
        return 1;
    }
    std::vector<std::string> help;
};

bool lists(const std::vector<std::string>& files, const char* name)
{
    return std::find(files.begin(), files.end(), std::string("art\\") + name) != files.end();
}

TEST_F(AutopilotFaceTest, HelpNamesTheAreaAndTheArtListsAreasAndLamps)
{
    std::string tags = "<size>\n10\n20\n400\n60\n<conn>\nappl\n<help>\nKFC 150\n";
    for (int n = 1; n <= 11; ++n)
        tags += apArea(caTag(n), 20 * (n - 1), 0, 20 * (n - 1) + 8, 8, "<help>\nhelp " + caTag(n) + "\n");
    auto face = make<HelpFace<CBKKFC150Gauge>>(tags + "<trim>\nlamp.pbm\n0\n30\n");
    // Area 6 takes no press but still has help of its own. The last point, 395, lies beyond ca11,
    // which ends at 10 + 208 = 218, so the gauge's own text is shown.
    const struct {
        int32_t x;
        const char* line;
    } cases[] = {{areaX(6), "help ca06"}, {areaX(11), "help ca11"}, {areaX(1), "help ca01"}, {395, "KFC 150"}};
    for (const auto& c : cases) {
        face->help.clear();
        face->ShowHelp(c.x, kAreaY);
        ASSERT_FALSE(face->help.empty()) << c.line;
        EXPECT_EQ(face->help[0], c.line);
    }
    EXPECT_TRUE(lists(cockpit_test::artFileNames(*face), "lamp.pbm"));
    auto withArt = make<CBKKFC150Gauge>(faceTags(11));
    EXPECT_TRUE(lists(cockpit_test::artFileNames(*withArt), "apbtn.pbg"));
    auto king = make<CBasicKingAutopilotGauge>(
        "<alt_>\n0\n0\n5\n5\nlamp.pbm\nALTH\n<updn>\n10\n0\n20\n20\nrocker.pbg\nPTCA\nPTCB\n");
    const std::vector<std::string> kingArt = cockpit_test::artFileNames(*king);
    EXPECT_TRUE(lists(kingArt, "lamp.pbm") && lists(kingArt, "rocker.pbg"));
}

// ---------------------------------------------------------------- 'atop'

// Buttons ALT ... ENGA at panel x 10 + 20 i, y 100..110; the rocker at
// 200..220 x 100..120 (middle row 110).
std::string kingTags()
{
    std::string tags = "<size>\n0\n90\n300\n40\n";
    const char* names[] = {"alt_", "hdg_", "nav_", "apr_", "bc__", "enga"};
    const char* targets[] = {"ALTH", "HDGH", "NAVH", "APRH", "REVH", "ENGA"};
    // Positions are in panel coordinates, not relative to the gauge as in faceTags(). Button 5,
    // ENGA, spans x 110 to 118, which is why the tests press it at 112, 105.
    for (int i = 0; i < 6; ++i) {
        tags += std::string("<") + names[i] + ">\n" + std::to_string(10 + 20 * i) + "\n100\n" +
            std::to_string(18 + 20 * i) + "\n110\nlamp.pbm\n" + targets[i] + "\n";
    }
    return tags + "<updn>\n200\n100\n220\n120\nrocker.pbg\nPTCA\nPTCB\n";
}

// One autopilot panel behind every group of the face: it answers each with
// the table's value and records the 'setd's as "GROUP value".
class KingPanel : public FakeAutopilotPanel {
public:
    int ReceiveMessage(int32_t id, int32_t messageGroup, EventMessage* message) override
    {
        // The table decides which groups exist, in place of the base class's single group. A group
        // without an entry is refused, and the vehicle goes on to its next unit.
        const auto found = answers.find(static_cast<uint32_t>(messageGroup));
        if (!message || found == answers.end()) return 0;
        if (id == 'getd') {
            message->SetInt(found->second, this);
            return 1;
        }
        if (id != 'setd') return 0;
        int32_t value = 0;
        message->GetInt(value);
        // Records the group rather than a data tag, because this face addresses each function by a
        // group of its own.
        commands.push_back(tagText(found->first) + " " + std::to_string(value));
        return 1;
    }
    std::map<uint32_t, int32_t> answers = {{'ALTH', 0}, {'HDGH', 0}, {'NAVH', 0}, {'APRH', 0}, {'REVH', 0},
        {'ENGA', 0}, {'PTCA', 0}, {'PTCB', 0}};
};

class KingAutopilotTest : public AutopilotFaceTest {
protected:
    void SetUp() override
    {
        AutopilotFaceTest::SetUp();
        // Two frames are enough here: 0 with the upper half pressed and 1 with the lower.
        writeSet("rocker.pbg", 2, 3, 3);
        // Drops the panel added by the base SetUp, leaving this one to answer every request.
        vehicle.units = {&king};
    }
    KingPanel king;
};

TEST_F(KingAutopilotTest, TheStateWordFollowsTheAnswersChangesPressesAndReleases)
{
    using G = CBasicKingAutopilotGauge;
    // Set before the face is built, since its first state comes from the answers to the requests
    // made then. Bit 0 is set in 3 and clear in 2, so NAV starts on and ENGA off.
    king.answers['ALTH'] = 1;
    king.answers['NAVH'] = 3;  // bit 0 counts
    king.answers['ENGA'] = 2;
    auto face = make<G>(kingTags());
    EXPECT_EQ(face->GetState(), G::OnBit(G::kAlt) | G::OnBit(G::kNav));
    // A 'chan' of the HDG group lights HDG; one of ALT with 0 puts ALT out.
    const struct {
        uint32_t group;
        int32_t value;
        uint32_t state;
    } changes[] = {
        {'HDGH', 1, G::OnBit(G::kAlt) | G::OnBit(G::kHdg) | G::OnBit(G::kNav)},
        {'ALTH', 0, G::OnBit(G::kHdg) | G::OnBit(G::kNav)},
        {'XXXX', 1, G::OnBit(G::kHdg) | G::OnBit(G::kNav)},
    };
    // The rows build on each other: the state a row expects is where the next one starts. The
    // unknown group must leave it unchanged.
    for (const auto& c : changes) {
        EventMessage notice;
        notice.SetInt(c.value);
        face->ReceiveMessage('chan', static_cast<int32_t>(c.group), &notice);
        EXPECT_EQ(face->GetState(), c.state) << tagText(c.group);
    }
    // ENGA pressed and released on itself sends the inverse of its on bit;
    // the press bit shows until then.
    EXPECT_EQ(press(*face, 112, 105), 1);
    EXPECT_EQ(face->GetState() & G::PressedBit(G::kEnga), G::PressedBit(G::kEnga));
    face->MouseReleased(112, 105, kLeft);
    EXPECT_EQ(king.commands, (std::vector<std::string>{"ENGA 1"}));
    // The release clears the press bit but doesn't light ENGA. The on bit waits for the panel's
    // answer or 'chan', and this panel sends none.
    EXPECT_EQ(face->GetState(), G::OnBit(G::kHdg) | G::OnBit(G::kNav));
    // HDG, on, released on HDG sends 0; released off every button, nothing.
    king.commands.clear();
    // Pressed on the top edge, y 100, and released on the bottom edge, y 110: both rows still
    // belong to the button.
    press(*face, 32, 100);
    face->MouseReleased(32, 110, kLeft);
    press(*face, 52, 105);
    face->MouseReleased(5, 105, kLeft);
    EXPECT_EQ(king.commands, (std::vector<std::string>{"HDGH 0"}));
}

TEST_F(KingAutopilotTest, TheRockerBumpsOncePerPressAndShowsUntilAButtonRelease)
{
    using G = CBasicKingAutopilotGauge;
    auto face = make<G>(kingTags());
    // The rocker spans y 100 to 120, so 109 is the last row of the upper half while the middle
    // row, 110, counts as lower. The bottom edge, 120, is still inside.
    const struct {
        int32_t y;
        const char* sent;
        uint32_t bit;
        int frame;
    } cases[] = {
        {100, "PTCB -500", G::kUpperPressed, 0},
        {109, "PTCB -500", G::kUpperPressed, 0},
        {110, "PTCA 500", G::kLowerPressed, 1},
        {120, "PTCA 500", G::kLowerPressed, 1},
    };
    for (const auto& c : cases) {
        king.commands.clear();
        // The press returns 0 although it has sent its command: the rocker acts at once and takes
        // no mouse capture.
        EXPECT_EQ(press(*face, 210, c.y), 0);
        EXPECT_EQ(king.commands, (std::vector<std::string>{c.sent})) << c.y;
        // All answers are 0 in this test, so the pressed bit is the whole state word.
        EXPECT_EQ(face->GetState(), c.bit);
        {
            GlyphFrame frame(320, 140);
            face->Draw(face->GetLayer());
            EXPECT_EQ(frameAt(frame, 201, 101), c.frame);
        }
        // The release point lies off the rocker and every button, yet it must still clear the
        // pressed bit.
        face->MouseReleased(300, 0, kLeft);
        EXPECT_EQ(face->GetState(), 0u);
    }
}

TEST_F(KingAutopilotTest, NoCommandWithoutAnAutopilotPanelBehindTheGroup)
{
    // Answers for ENGA alone. The ENGA click thus meets a receiver of the wrong type, while the
    // rocker press meets a group that nobody answered.
    AnsweringUnit standIn('ENGA');
    vehicle.units = {&standIn};
    auto face = make<CBasicKingAutopilotGauge>(kingTags());
    press(*face, 112, 105);
    face->MouseReleased(112, 105, kLeft);
    press(*face, 210, 100);
    EXPECT_TRUE(standIn.commands.empty());
    EXPECT_TRUE(king.commands.empty());
}

} // namespace
} // namespace autopilot_test
