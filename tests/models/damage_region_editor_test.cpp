// The damage region editor: what it does to its part while it lives, its
// command lines, keys and clicks, the picks that Esc cancels, what stays safe
// after regions and points are removed, and its status lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cad_test_support.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "models/artic/artic_model.h"
#include "models/artic/artic_model_editor.h"
#include "models/artic/damage_region_editor.h"
#include "models/parts/artic_part.h"
#include "part_test_support.h"
#include "render/draw2d/console_font.h"
#include "render_test_support.h"
#include "shell/controls/key_state.h"
#include "sim/damage_region.h"

using namespace cad_test;
using namespace part_test;
using render_test::thrownMessage;

namespace {

// These are indices into gKeyState for keys the test names itself; the other keys come from
// cad_keys.
constexpr int kKeyF = 0x21;
constexpr int kKeyG = 0x22;
constexpr int kKeyH = 0x23;
constexpr int kKeyB = 0x30;
constexpr int kRightShift = 0x36;

// The using-declarations make these members public here, so a test can put the editor into a state
// directly, such as an edit mode that the commands would not step to.
class CTestDamageEditor : public CDamageRegionEditor {
public:
    using CDamageRegionEditor::CDamageRegionEditor;
    using CDamageRegionEditor::editMode;
    using CDamageRegionEditor::selectedVertex;
};

// The box reaches 256 units either way from the centre, which is one foot at 256 units to the
// foot. The region comes back as a bare pointer, which build passes on to the part.
CDamageRegion* makeRegion(const char* name, int points)
{
    auto* region = new CDamageRegion;
    region->name = name;
    const int32_t lo[3] = {-256, -256, -256};
    const int32_t hi[3] = {256, 256, 256};
    region->SetBox(lo, hi);
    // Points stand one foot apart along x: three points lie at 0, 256 and 512, so the third is
    // outside the box. With points at 0 the list stays empty. Point 0 is at the origin, which lets
    // the key test read a move straight from its coordinates.
    for (int i = 0; i < points; ++i) region->AddScrapePoint(new CScrapePoint(region, 256 * i, 0, 0));
    return region;
}

class DamageEditorTest : public CadTest {
protected:
    // gKeyState is global and outlives a test, so it is cleared here and again in TearDown; a key
    // left down would otherwise act in the next call of ProcessInput.
    void SetUp() override
    {
        CadTest::SetUp();
        frame(8, 640, 480);
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
    }
    void TearDown() override
    {
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
        CadTest::TearDown();
    }

    // body with the part "hatch" under it: a cube of 4 ft at (10, 0, 0),
    // and regions as asked ("first" with `points` scrape points, then
    // "second" with none).
    void build(int regions, int points = 3, bool mesh = true)
    {
        // Replaces the model of an earlier build. An editor writes the parent and position back
        // into its part when it ends, so one made on the earlier part must be gone before this
        // runs; tests that build twice close the editor's scope first.
        body_.reset(new CArticModel);
        body_->SetPartName("body");
        hatch_ = new CArticModel;
        hatch_->SetPartName("hatch");
        if (mesh) {
            auto* cube = new CArticPart;
            buildCube(*cube);
            hatch_->SetPart(cube);
        }
        body_->AddChild(hatch_);
        // The parent link is set as well as the child entry, because the tests compare GetParent
        // with body_ once the editor has put the part back.
        hatch_->SetParent(body_.get());
        // 10 ft at 256 units to the foot is 2560, a value that cannot be mistaken for the origin
        // the editor moves the part to.
        hatch_->SetPosition(2560, 0, 0);
        if (regions > 0) hatch_->AddDamageRegion(makeRegion("first", points));
        if (regions > 1) hatch_->AddDamageRegion(makeRegion("second", 0));
        hatch_->ComputeBoundingBox();
    }

    // One frame's keys with only these keys down.
    static void press(CDamageRegionEditor& editor, const std::vector<int>& keys)
    {
        // All the keys go down before the single ProcessInput call, so they count as pressed
        // together, as Shift with a letter needs. They are released afterwards so that the next
        // press starts with none down.
        for (int key : keys) gKeyState[key] = 1;
        editor.ProcessInput();
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
    }

    // A left click at the screen position of a point of the part (feet),
    // seen from (0, 0, -20).
    static void click(CDamageRegionEditor& editor, double x, double y, double z)
    {
        // The eye is placed before screenOf, since the screen position depends on the view. It
        // stays there after the click, so a later Draw or screenOf in the same test uses the same
        // view.
        eyeAt(-20);
        screenOf(x, y, z, gCadMouse.x, gCadMouse.y);
        gCadMouse.leftLatch = 1;
        editor.Draw();
        editor.Interact();
    }

    std::vector<uint8_t> status(CDamageRegionEditor& editor)
    {
        // Clearing first leaves the status text alone in the picture. The caller gets a copy, so
        // two statuses can be compared even though both were drawn into pixels_.
        std::fill(pixels_.begin(), pixels_.end(), 0);
        editor.DrawStatus();
        return pixels_;
    }

    // Whether the text rows at y hold these texts (at their x) and nothing
    // else.
    ::testing::AssertionResult band(const std::vector<uint8_t>& shown, int32_t y,
                                    const std::vector<std::pair<std::string, int32_t>>& texts)
    {
        // The expected rows are drawn by the same drawText into the same pixels_, so the current
        // picture is set aside and put back afterwards. The argument shown is a separate copy and
        // is not touched by this.
        const std::vector<uint8_t> saved = pixels_;
        std::fill(pixels_.begin(), pixels_.end(), 0);
        for (const auto& [text, x] : texts) drawText(text.c_str(), x, y);
        const std::vector<uint8_t> expected = pixels_;
        pixels_ = saved;
        // The compared stretch is kConsoleGlyphRows full rows, from the left edge to the right: in
        // a frame 640 wide, y = 100 starts at pixel 64000. Stray pixels anywhere in those rows
        // make the check fail. The rows must lie inside the frame, as the iterators are not
        // checked.
        const size_t from = static_cast<size_t>(y) * static_cast<size_t>(gFrameBuffer.xSize);
        const size_t to = from + static_cast<size_t>(kConsoleGlyphRows) * static_cast<size_t>(gFrameBuffer.xSize);
        if (std::equal(shown.begin() + from, shown.begin() + to, expected.begin() + from))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the rows at " << y << " differ";
    }

    // Counts text lines upwards from yMax, so row(6) is above row(2).
    static int32_t row(int lines) { return gFrameBuffer.yMax - lines * kConsoleGlyphRows; }

    // body_ owns the root model, while hatch_ is a plain pointer that each build sets anew. Region
    // and point pointers taken from hatch_ belong to that one build.
    std::unique_ptr<CArticModel> body_;
    CArticModel* hatch_ = nullptr;
};

// The inner scope is the point of the test: the constructor detaches the part and moves it to the
// origin, and the destructor at the closing brace must restore both the parent and the position.
TEST_F(DamageEditorTest, ThePartIsEditedAloneAtTheOriginAndPutBack)
{
    build(2);
    {
        CDamageRegionEditor editor(hatch_);
        // Starting from 1 shows that the 0 was really written by GetPosition. Below, x starts from
        // 0 for the same reason, as 2560 is expected there.
        int32_t x = 1, y = 1, z = 1;
        hatch_->GetPosition(x, y, z);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(hatch_->GetParent(), nullptr);
        EXPECT_EQ(std::string(editor.prompt.getText()), "damageRegion> ");
        EXPECT_EQ(editor.GetCurrentRegion(), hatch_->GetDamageRegion(0));
        EXPECT_EQ(editor.GetCurrentPoint(), hatch_->GetDamageRegion(0)->GetScrapePoint(0));
        EXPECT_EQ(editor.GetEditMode(), 3);
        EXPECT_EQ(editor.GetPickState(), 0);
        EXPECT_EQ(editor.GetStep(), 60);
    }
    int32_t x = 0, y = 1, z = 1;
    hatch_->GetPosition(x, y, z);
    EXPECT_EQ(x, 2560);
    EXPECT_EQ(hatch_->GetParent(), body_.get());

    // Without regions the editor starts with neither a current region nor a current point, where
    // the first editor picked region 0 and its point 0.
    build(0);
    CDamageRegionEditor empty(hatch_);
    EXPECT_EQ(empty.GetCurrentRegion(), nullptr);
    EXPECT_EQ(empty.GetCurrentPoint(), nullptr);
}

// The item carries an integer that the reader has to consume to arrive at the end tag. The step
// keeps its starting value of 60, so the 7 was not taken over as a setting.
TEST_F(DamageEditorTest, ADameItemIsReadAndIgnored)
{
    build(0);
    CDamageRegionEditor editor(hatch_);
    CMemoryStream out(4096, STag('fedf'), true, kTextStream);
    out.WriteTag('bgno', "begin");
    out.WriteTag('dame', "damage");
    out.WriteInt(7);
    out.WriteTag('endo', "end");
    // The second stream is made from what the first one wrote, then rewound so that reading starts
    // at the opening tag.
    CMemoryStream in(out);
    in.Rewind();
    EXPECT_EQ(editor.ReadObject(in, false), kTagEndOfObject);
    EXPECT_EQ(editor.GetStep(), 60);
}

// One command line on "hatch" with "first" (three points) and "second":
// what it leaves behind, or the error it raises.
struct SDamageLineCase {
    const char* line;
    const char* error;  // "" when the line succeeds
    // May be null when only the message matters. When set, it is checked after failing lines too,
    // to show what they left unchanged.
    std::function<bool(CTestDamageEditor&, CArticModel&)> effect;
    // Passed to build: 2 gives "first" and "second", 0 gives a part without regions.
    int regions = 2;
};

// Stepping wraps round: from region 0 of two, both next and prev reach region 1, and from mode 3
// next reaches 0. The two region commands differ in the point, though: "next region" drops it,
// while "prev region" keeps the point of the region it left. After "click region" the new region
// is current but the region index stays at 0, which is where Esc goes back to.
TEST_F(DamageEditorTest, CommandLines)
{
    using E = CTestDamageEditor;
    using M = CArticModel;
    auto region = [](M& part, int i) { return part.GetDamageRegion(i); };
    // The step is feet times 256, cut towards zero: 0.5 gives 128, 0.3 gives 76 from 76.8, and
    // -0.3 gives -76, not -77. A name ends at the first space, so "left wing" stores "left".
    // Removing region 0 moves "second" down to index 0. "click collision" makes a current point
    // that is not yet in the region's list, so the count stays at 3.
    const SDamageLineCase cases[] = {
        // The new region takes the cube's box; nothing else changes.
        {"new region", "", [&](E& e, M& p) {
             // The region is appended behind the two existing ones, hence index 2. The cube of 4
             // ft reaches 2 ft from its centre, so its box runs from -512 to 512.
             CDamageRegion* made = region(p, 2);
             return p.GetDamageRegionCount() == 3 && e.GetCurrentRegion() == made && e.GetRegionIndex() == 2 &&
                    made->name == "noname" && made->hitPoints == 1 && made->minimum[0] == -512 &&
                    made->maximum[2] == 512;
         }},
        {"new scrape", "", [&](E& e, M& p) {
             // The new point goes behind the three existing ones and becomes current, so it is
             // found at index 3.
             return region(p, 0)->GetScrapePointCount() == 4 && e.GetCurrentPoint() == region(p, 0)->GetScrapePoint(3);
         }},
        {"new scrape", "Need an active damage region", nullptr, 0},
        {"new wing", "new: syntax error at token wing", nullptr},
        {"set increment 0.5", "", [](E& e, M&) { return e.GetStep() == 128; }},
        {"set increment 0.3", "", [](E& e, M&) { return e.GetStep() == 76; }},
        {"set increment -0.3", "", [](E& e, M&) { return e.GetStep() == -76; }},
        {"set increment", "Usage: set increment <value in feet>", [](E& e, M&) { return e.GetStep() == 60; }},
        {"set hp 7", "", [&](E&, M& p) { return region(p, 0)->hitPoints == 7; }},
        {"set hp 7", "No current damage region", nullptr, 0},
        {"set name left wing", "", [&](E&, M& p) { return region(p, 0)->name == "left"; }},
        {"set name left", "No current damage region", nullptr, 0},
        {"set colour red", "set: syntax error at token colour", nullptr},
        {"next region", "", [&](E& e, M& p) { return e.GetRegionIndex() == 1 && e.GetCurrentRegion() == region(p, 1) &&
                                                     e.GetCurrentPoint() == nullptr; }},
        {"prev region", "", [&](E& e, M& p) { return e.GetRegionIndex() == 1 && e.GetCurrentRegion() == region(p, 1) &&
                                                     e.GetCurrentPoint() == region(p, 0)->GetScrapePoint(0); }},
        {"next region", "", [](E& e, M&) { return e.GetCurrentRegion() == nullptr; }, 0},
        {"next mode", "", [](E& e, M&) { return e.GetEditMode() == 0; }},
        {"prev mode", "", [](E& e, M&) { return e.GetEditMode() == 2; }},
        {"prev scrape", "", [&](E& e, M& p) { return e.GetScrapeIndex() == 2 &&
                                                     e.GetCurrentPoint() == region(p, 0)->GetScrapePoint(2); }},
        {"next scrape", "", [&](E& e, M& p) { return e.GetScrapeIndex() == 1 &&
                                                     e.GetCurrentPoint() == region(p, 0)->GetScrapePoint(1); }},
        {"next scrape", "Need active damage region", nullptr, 0},
        {"prev scrape", "Need active damage region", nullptr, 0},
        {"next part", "next: syntax error at token part", nullptr},
        {"prev part", "prev: syntax error at token part", nullptr},
        {"remove region", "", [&](E& e, M& p) { return p.GetDamageRegionCount() == 1 && e.GetCurrentRegion() == region(p, 0) &&
                                                       region(p, 0)->name == "second" && e.GetCurrentPoint() == nullptr; }},
        {"remove region", "Need an active damage region", nullptr, 0},
        {"remove scrape", "", [&](E& e, M& p) { return region(p, 0)->GetScrapePointCount() == 2 && e.GetScrapeIndex() == 1 &&
                                                       e.GetCurrentPoint() == region(p, 0)->GetScrapePoint(1); }},
        {"remove scrape", "Need an active damage region", nullptr, 0},
        {"remove wing", "remove: syntax error at token wing", nullptr},
        {"collision", "", [&](E& e, M& p) { return region(p, 0)->GetScrapePoint(0)->collisionPoint == 1 &&
                                                   e.GetCurrentPoint() == region(p, 0)->GetScrapePoint(0); }},
        {"collision", "Need active damage region", nullptr, 0},
        {"force symmetry", "", [](E& e, M&) { return e.GetEditMode() == 3 && e.GetPickState() == 0; }},
        {"click region", "", [&](E& e, M& p) { return p.GetDamageRegionCount() == 3 && e.GetCurrentRegion() == region(p, 2) &&
                                                      e.GetRegionIndex() == 0 && e.GetPickState() == 1 &&
                                                      region(p, 2)->maximum[0] == 0 && region(p, 2)->minimum[0] == 0; }},
        {"click collision", "", [&](E& e, M& p) { return e.GetPickState() == 2 && region(p, 0)->GetScrapePointCount() == 3 &&
                                                         e.GetCurrentPoint()->collisionPoint == 1; }},
        {"click collision", "", [](E& e, M&) { return e.GetPickState() == 0; }, 0},
        {"click nothing", "", [](E& e, M&) { return e.GetPickState() == 0; }},
        // Words are compared as typed; other lines go to the console.
        {"Next mode", "Unknown command", [](E& e, M&) { return e.GetEditMode() == 3; }},
        {"exit", "", [](E& e, M&) { return e.exitFlag == 1; }},
        {"jump", "Unknown command", nullptr},
    };
    for (const SDamageLineCase& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " with regions " + std::to_string(c.regions));
        // Each case gets a fresh part and editor, so no line depends on what an earlier one
        // changed.
        build(c.regions);
        CTestDamageEditor editor(hatch_);
        // thrownMessage gives an empty string when nothing is thrown, so this one comparison
        // covers both the failing and the succeeding lines.
        EXPECT_EQ(thrownMessage([&] { editor.ExecuteCommand(VRKStr(c.line)); }), c.error);
        if (c.effect) {
            EXPECT_TRUE(c.effect(editor, *hatch_));
        }
    }
}

// Both errors are raised on a part without regions. The first check looks at the message texts,
// the second at the source name the exception carries, and the last at the part, which must not
// have gained a region.
TEST_F(DamageEditorTest, ErrorsNameTheirSourceAndChangeNothing)
{
    build(0);
    CDamageRegionEditor editor(hatch_);
    expectRaise([&] { editor.ExecuteCommand(VRKStr("new scrape")); }, "Need an active damage region",
                "An internal error has occurred.");
    try {
        editor.ExecuteCommand(VRKStr("remove scrape"));
        // Reached only if the command returns without throwing, which would otherwise let the test
        // pass unnoticed.
        ADD_FAILURE();
    } catch (const VRK_WinException& error) {
        EXPECT_EQ(std::string(error.getFile()), "core/SCRAPE");
    }
    EXPECT_EQ(hatch_->GetDamageRegionCount(), 0);
}

// With a step of 128, mode 0 shares the step between two opposite faces: H takes x from 256 to 256
// + 64 = 320 and F to 192. Mode 1 shifts both faces by the full step, so H gives -256 + 128 = -128
// and 256 + 128 = 384. H and F work along x, G along y with left Shift reversing it, and T and B
// along z.
TEST_F(DamageEditorTest, KeysMoveTheBoxOrThePointByTheStep)
{
    struct SKeyCase {
        int mode;
        std::vector<int> keys;
        // The box expected after the keys, starting from -256 to 256 on each axis.
        int32_t minimum[3], maximum[3];
    };
    const SKeyCase cases[] = {
        // Mode 0 widens about the centre, mode 1 moves the box.
        {0, {kKeyH}, {-320, -256, -256}, {320, 256, 256}},
        {0, {kKeyF}, {-192, -256, -256}, {192, 256, 256}},
        {0, {kKeyG}, {-256, -192, -256}, {256, 192, 256}},
        {0, {cad_keys::kLeftShift, kKeyG}, {-256, -320, -256}, {256, 320, 256}},
        {0, {cad_keys::kT}, {-256, -256, -320}, {256, 256, 320}},
        {1, {kKeyH}, {-128, -256, -256}, {384, 256, 256}},
        {1, {kKeyF}, {-384, -256, -256}, {128, 256, 256}},
        {1, {kKeyG}, {-256, -384, -256}, {256, 128, 256}},
        {1, {cad_keys::kLeftShift, kKeyG}, {-256, -128, -256}, {256, 384, 256}},
        // The right Shift is no Shift here.
        {1, {kRightShift, kKeyG}, {-256, -384, -256}, {256, 128, 256}},
        {1, {kKeyB}, {-256, -256, -384}, {256, 256, 128}},
        {1, {cad_keys::kT}, {-256, -256, -128}, {256, 256, 384}},
        {2, {kKeyH, kKeyG, kKeyB}, {-256, -256, -256}, {256, 256, 256}},
        {3, {kKeyH, kKeyG, kKeyB}, {-256, -256, -256}, {256, 256, 256}},
    };
    for (const SKeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " first key " << c.keys.back());
        build(1);
        CTestDamageEditor editor(hatch_);
        editor.ExecuteCommand(VRKStr("set increment 0.5"));
        // Set directly, so that the case does not depend on the commands or keys that step the
        // mode.
        editor.editMode = c.mode;
        press(editor, c.keys);
        const CDamageRegion* region = hatch_->GetDamageRegion(0);
        // The arrays are copied into vectors so that their values are compared; comparing the
        // arrays themselves would compare addresses.
        EXPECT_EQ(std::vector<int32_t>(region->minimum, region->minimum + 3),
                  std::vector<int32_t>(c.minimum, c.minimum + 3));
        EXPECT_EQ(std::vector<int32_t>(region->maximum, region->maximum + 3),
                  std::vector<int32_t>(c.maximum, c.maximum + 3));
        EXPECT_EQ(gKeyState[c.keys.back()], 0);
        // Mode 2 moves the point's integers only.
        const CScrapePoint* point = editor.GetCurrentPoint();
        // The point starts at the origin, so its coordinates are the moves themselves: H adds a
        // step in x, G and B take one off in y and z. In mode 3 the same three keys move neither
        // the box nor the point.
        const bool moved = c.mode == 2;
        EXPECT_EQ(point->location[0], moved ? 128 : 0);
        EXPECT_EQ(point->location[1], moved ? -128 : 0);
        EXPECT_EQ(point->location[2], moved ? -128 : 0);
        EXPECT_EQ(point->feet.x, 0.0);
    }
}

// Each key is pressed on its own and then with left Shift, which steps the other way. M goes from
// 3 to 0 and back to 3, and S goes from 0 to 2 and on to 0, so both ends of the wrap are crossed.
// Right Shift with M steps forward like M alone.
TEST_F(DamageEditorTest, KeysStepModesRegionsAndPoints)
{
    build(2);
    CTestDamageEditor editor(hatch_);
    press(editor, {cad_keys::kM});
    EXPECT_EQ(editor.GetEditMode(), 0);
    press(editor, {cad_keys::kLeftShift, cad_keys::kM});
    EXPECT_EQ(editor.GetEditMode(), 3);
    press(editor, {kRightShift, cad_keys::kM});
    EXPECT_EQ(editor.GetEditMode(), 0);

    press(editor, {cad_keys::kLeftShift, cad_keys::kS});
    EXPECT_EQ(editor.GetScrapeIndex(), 2);
    press(editor, {cad_keys::kS});
    EXPECT_EQ(editor.GetScrapeIndex(), 0);

    press(editor, {cad_keys::kD});
    EXPECT_EQ(editor.GetCurrentRegion(), hatch_->GetDamageRegion(1));
    press(editor, {cad_keys::kLeftShift, cad_keys::kD});
    EXPECT_EQ(editor.GetCurrentRegion(), hatch_->GetDamageRegion(0));

    // A grows the region to the selected vertex (feet x 256).
    editor.selectedVertex = &hatch_->GetPart()->Vertex(6);
    // The editor holds a pointer into the mesh, so it sees this change although the vertex was
    // selected before. 3.5 ft times 256 gives 896, and the untouched y of 2 ft gives 512, both
    // beyond the old limit of 256.
    hatch_->GetPart()->Vertex(6).x = 3.5f;
    press(editor, {cad_keys::kA});
    EXPECT_EQ(hatch_->GetDamageRegion(0)->maximum[0], 896);
    EXPECT_EQ(hatch_->GetDamageRegion(0)->maximum[1], 512);
    EXPECT_EQ(editor.exitFlag, 0);
}

// Goes through three meanings of a left click on one editor: with no pick running it selects a
// vertex, after "click region" it stretches the new region, and after "click collision" it places
// one point. The region is built without points so that the placed point is the first in its list.
TEST_F(DamageEditorTest, ClicksSelectAVertexGrowARegionAndPlaceACollisionPoint)
{
    build(1, 0);
    CTestDamageEditor editor(hatch_);
    click(editor, 2, 2, -2);
    ASSERT_NE(editor.GetSelectedVertex(), nullptr);
    EXPECT_EQ(editor.GetSelectedVertex(), &hatch_->GetPart()->Vertex(2));

    // The region grows to the points the clicks hit, each near the point
    // clicked at.
    auto fixed = [](double feet) { return static_cast<int32_t>(feet * 256.0); };
    editor.ExecuteCommand(VRKStr("click region"));
    click(editor, 1, 1, -2);
    ASSERT_EQ(editor.HasPickHit(), 1);
    // Copied, because the next click gives the editor a new picked point.
    const SVector first = editor.GetPickedPoint();
    click(editor, -1, -1.5, -2);
    ASSERT_EQ(editor.HasPickHit(), 1);
    const SVector second = editor.GetPickedPoint();
    // The mouse stands on whole pixels, so the hit is a little off the point asked for in x and y.
    // The clicked face is flat at z = -2, which allows the tighter limit for depth.
    EXPECT_NEAR(first.x, 1, 0.1);
    EXPECT_NEAR(second.y, -1.5, 0.1);
    EXPECT_NEAR(second.z, -2, 0.01);
    const CDamageRegion* grown = hatch_->GetDamageRegion(1);
    EXPECT_EQ(grown->minimum[0], fixed(second.x));
    EXPECT_EQ(grown->minimum[1], fixed(second.y));
    EXPECT_EQ(grown->maximum[0], fixed(first.x));
    EXPECT_EQ(grown->maximum[1], fixed(first.y));
    // Both hits lie near z = -2, so this is about -512. The new region starts as a zero box, and a
    // maximum of 0 here would mean that the origin had wrongly been kept as part of the region.
    EXPECT_EQ(grown->maximum[2], std::max(fixed(first.z), fixed(second.z)));
    // Growing goes on over several left clicks, so it takes a right click to end it.
    gCadMouse.rightLatch = 1;
    editor.Interact();
    EXPECT_EQ(editor.GetPickState(), 0);

    // Growing left the region index at 0, so the first D steps to the grown region at index 1 and
    // the second wraps round to region 0.
    press(editor, {cad_keys::kD});
    press(editor, {cad_keys::kD});
    ASSERT_EQ(editor.GetCurrentRegion(), hatch_->GetDamageRegion(0));
    editor.ExecuteCommand(VRKStr("click collision"));
    click(editor, 0.5, 0.5, -2);
    // One click is enough here: placing the point ends the pick by itself, with no right click.
    EXPECT_EQ(editor.GetPickState(), 0);
    const CDamageRegion* target = hatch_->GetDamageRegion(0);
    ASSERT_EQ(target->GetScrapePointCount(), 1);
    const CScrapePoint* point = target->GetScrapePoint(0);
    EXPECT_EQ(point, editor.GetCurrentPoint());
    EXPECT_EQ(point->collisionPoint, 1);
    EXPECT_NEAR(point->feet.x, 0.5, 0.1);
    EXPECT_NEAR(point->feet.z, -2.0, 0.01);
    // The integer location must agree with the hit in feet, unlike the key moves of mode 2, which
    // change the integers alone.
    EXPECT_EQ(point->location[0], fixed(point->feet.x));
    EXPECT_EQ(point->location[1], fixed(point->feet.y));
    EXPECT_EQ(point->location[2], fixed(point->feet.z));
    EXPECT_EQ(point->region, target);
}

TEST_F(DamageEditorTest, TheDrawingMarksTheSelectedVertexAndThePickedPoint)
{
    build(1, 0);
    CTestDamageEditor editor(hatch_);
    click(editor, 2, 2, -2);
    ASSERT_NE(editor.GetSelectedVertex(), nullptr);
    editor.ExecuteCommand(VRKStr("click region"));
    click(editor, 0.5, -1, -2);
    ASSERT_EQ(editor.HasPickHit(), 1);
    // Clears what the clicks drew, so that the pixels counted below come from one Draw.
    std::fill(pixels_.begin(), pixels_.end(), 0);
    editor.Draw();
    // There is no bounds check, so the marks have to lie well inside the frame.
    auto pixel = [&](int32_t x, int32_t y) { return pixels_[static_cast<size_t>(y) * gFrameBuffer.xSize + x]; };
    int32_t x = 0, y = 0;
    screenOf(2, 2, -2, x, y);
    // The selected vertex is a block of 2 x 2 pixels in colour 1, with its projected position at
    // the top left.
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) EXPECT_EQ(pixel(x + dx, y + dy), 1);
    const SVector hit = editor.GetPickedPoint();
    screenOf(hit.x, hit.y, hit.z, x, y);
    // The cross: its two diagonals of 11 pixels in colour 6 (the axes, drawn
    // last, may cross a few), and colour 6 nowhere else.
    int near = 0;
    // The window of 13 x 13 pixels leaves a margin of one round the cross, whose arms reach 5
    // pixels from the centre.
    for (int32_t dy = -6; dy <= 6; ++dy)
        for (int32_t dx = -6; dx <= 6; ++dx) near += pixel(x + dx, y + dy) == 6;
    // Two diagonals of 11 pixels share their centre, which makes 21. Asking for 15 lets the axes
    // cover up to six.
    EXPECT_GE(near, 15);
    // The count over the whole frame equals the count in the window, so there is no second cross
    // and none in the wrong place.
    EXPECT_EQ(std::count(pixels_.begin(), pixels_.end(), 6), near);
}

TEST_F(DamageEditorTest, EscCancelsAPick)
{
    // Esc while placing a collision point: the list stays as it was and the
    // point at the scrape index is current again.
    build(1);
    CTestDamageEditor editor(hatch_);
    // Moves the scrape index to 1, so that a return to the indexed point can be told from a plain
    // reset to point 0.
    editor.ExecuteCommand(VRKStr("next scrape"));
    editor.ExecuteCommand(VRKStr("click collision"));
    press(editor, {cad_keys::kEsc});
    EXPECT_EQ(editor.GetPickState(), 0);
    EXPECT_EQ(hatch_->GetDamageRegion(0)->GetScrapePointCount(), 3);
    EXPECT_EQ(editor.GetCurrentPoint(), hatch_->GetDamageRegion(0)->GetScrapePoint(1));
    // Esc was used up by the pick. Only without a pick running does it leave the editor, as the
    // end of this test shows.
    EXPECT_EQ(editor.exitFlag, 0);

    // On a region without a point at the scrape index: no point, no error.
    editor.ExecuteCommand(VRKStr("next region"));
    // The new region has no points, so after Esc there is nothing at the scrape index to go back
    // to.
    editor.ExecuteCommand(VRKStr("new region"));
    editor.ExecuteCommand(VRKStr("click collision"));
    EXPECT_EQ(thrownMessage([&] { press(editor, {cad_keys::kEsc}); }), "");
    EXPECT_EQ(editor.GetPickState(), 0);
    EXPECT_EQ(editor.GetCurrentPoint(), nullptr);

    // Esc while growing: the grown region goes, the region at the index
    // comes back; a point made in it goes with it.
    editor.ExecuteCommand(VRKStr("click region"));
    // Growing makes its region current, so this point is added to the region that Esc is about to
    // remove. A pointer kept to it would outlive that region.
    editor.ExecuteCommand(VRKStr("new scrape"));
    press(editor, {cad_keys::kEsc});
    EXPECT_EQ(hatch_->GetDamageRegionCount(), 2);
    EXPECT_EQ(editor.GetCurrentRegion(), hatch_->GetDamageRegion(1));
    EXPECT_EQ(editor.GetCurrentPoint(), nullptr);
    press(editor, {cad_keys::kM, cad_keys::kEsc});
    EXPECT_EQ(editor.exitFlag, 1);
}

// Takes away the only point, then the only region, and after each step uses the keys and commands
// that would reach through the current pointers. Several calls have no expectation of their own:
// they pass by returning.
TEST_F(DamageEditorTest, NothingDanglesAfterTheLastRegionOrPointIsRemoved)
{
    build(1, 1);
    {
        CTestDamageEditor editor(hatch_);
        editor.selectedVertex = &hatch_->GetPart()->Vertex(0);
        // Mode 2 moves the current point, so the H pressed after the removal has to cope with
        // there being none.
        editor.editMode = 2;
        editor.ExecuteCommand(VRKStr("remove scrape"));
        EXPECT_EQ(editor.GetCurrentPoint(), nullptr);
        EXPECT_EQ(hatch_->GetDamageRegion(0)->GetScrapePointCount(), 0);
        press(editor, {kKeyH, cad_keys::kS});
        // With a region but no point this does nothing and raises nothing; once the region is gone
        // too, the same command raises an error.
        EXPECT_EQ(thrownMessage([&] { editor.ExecuteCommand(VRKStr("collision")); }), "");

        editor.ExecuteCommand(VRKStr("remove region"));
        EXPECT_EQ(hatch_->GetDamageRegionCount(), 0);
        EXPECT_EQ(editor.GetCurrentRegion(), nullptr);
        EXPECT_EQ(editor.GetCurrentPoint(), nullptr);
        EXPECT_EQ(thrownMessage([&] { editor.ExecuteCommand(VRKStr("next scrape")); }), "Need active damage region");
        EXPECT_EQ(thrownMessage([&] { editor.ExecuteCommand(VRKStr("collision")); }), "Need active damage region");
        // Mode by mode, the keys ask for a region step, a point step, moves and growth to the
        // vertex selected above, all without a region to act on.
        for (int mode = 0; mode < 4; ++mode) {
            editor.editMode = mode;
            press(editor, {cad_keys::kD, cad_keys::kS, kKeyH, kKeyG, cad_keys::kT, cad_keys::kA});
        }
        click(editor, 0, 0, -2);
        status(editor);
        editor.Draw();
    }

    // A point of another region is not this region's to remove.
    build(2, 2);
    CTestDamageEditor other(hatch_);
    // "prev region" makes region 1 current but keeps region 0's point, so the current point and
    // the current region no longer belong together.
    other.ExecuteCommand(VRKStr("prev region"));
    other.ExecuteCommand(VRKStr("remove scrape"));
    EXPECT_EQ(hatch_->GetDamageRegion(0)->GetScrapePointCount(), 2);
    EXPECT_EQ(other.GetCurrentPoint(), hatch_->GetDamageRegion(0)->GetScrapePoint(0));
}

// "new region" normally takes its box from the mesh; without one the limits stay at zero on all
// three axes. "click region" then returns without starting a pick.
TEST_F(DamageEditorTest, ANewRegionOnAPartWithoutAMeshIsTheZeroBox)
{
    build(0, 0, false);
    CDamageRegionEditor editor(hatch_);
    editor.ExecuteCommand(VRKStr("new region"));
    ASSERT_EQ(hatch_->GetDamageRegionCount(), 1);
    const CDamageRegion* made = hatch_->GetDamageRegion(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(made->minimum[i], 0);
        EXPECT_EQ(made->maximum[i], 0);
    }
    // Growing needs a mesh to click on.
    editor.ExecuteCommand(VRKStr("click region"));
    EXPECT_EQ(editor.GetPickState(), 0);
}

// The left column starts one character in, the right one at character 20, and the part's name is
// centred on the top row. The two commands at the start give the name and the collision flag
// values that differ from those of a new region.
TEST_F(DamageEditorTest, StatusLinesFollowThePickState)
{
    const int32_t w = kConsoleCharWidth;
    build(1);
    CTestDamageEditor editor(hatch_);
    editor.ExecuteCommand(VRKStr("set name wing"));
    editor.ExecuteCommand(VRKStr("collision"));
    const int32_t middle = (gFrameBuffer.xMin + gFrameBuffer.xMax) / 2;
    std::vector<uint8_t> shown = status(editor);
    EXPECT_TRUE(shows(shown, "hatch", middle - getEngineTextWidth("hatch") / 2, 0));
    EXPECT_TRUE(shows(shown, "damage regions: 1", w, row(5)));
    EXPECT_TRUE(shows(shown, "select vertex", w, row(2)));
    EXPECT_TRUE(shows(shown, "Name: wing", 20 * w, row(6)));
    EXPECT_TRUE(shows(shown, "Hit Points: 1", 20 * w, row(5)));
    EXPECT_TRUE(shows(shown, "Scrape pnts: 3", 20 * w, row(4)));
    EXPECT_TRUE(shows(shown, "collision pnt?: 1", 20 * w, row(3)));

    // The editor starts in mode 3, "select vertex", so three steps show the names of modes 0, 1
    // and 2 in turn.
    const std::pair<const char*, const char*> modes[] = {
        {"next mode", "edit box size"}, {"next mode", "edit box location"}, {"next mode", "edit scrape point location"}};
    for (const auto& [line, name] : modes) {
        editor.ExecuteCommand(VRKStr(line));
        EXPECT_TRUE(shows(status(editor), name, w, row(2))) << name;
    }

    // The pick prompts share their row with the region's point count.
    editor.ExecuteCommand(VRKStr("click collision"));
    // The prompt is longer than the 19 characters between the columns, so it runs on into the
    // point count. Both texts are therefore drawn together for the comparison, over the full width
    // of the rows.
    EXPECT_TRUE(band(status(editor), row(4),
                     {{"Left click on the model to add a new collision point", w}, {"Scrape pnts: 3", 20 * w}}));
    // Ends the collision pick, so that the next commands start with no pick running.
    press(editor, {cad_keys::kEsc});
    hatch_->SetPartName("");
    // With the old region removed, the one made by "click region" is the only one, which is why
    // the status shows no points and the name "noname".
    editor.ExecuteCommand(VRKStr("remove region"));
    editor.ExecuteCommand(VRKStr("click region"));
    shown = status(editor);
    EXPECT_TRUE(shows(shown, "No name", middle - getEngineTextWidth("No name") / 2, 0));
    EXPECT_TRUE(band(shown, row(4), {{"Left click a point to add to the region", w}, {"Scrape pnts: 0", 20 * w}}));
    EXPECT_TRUE(shows(shown, "Right click to end", w, row(3)));
    EXPECT_TRUE(shows(shown, "Name: noname", 20 * w, row(6)));

    press(editor, {cad_keys::kEsc});
    // The commands and the M key wrap within 0 to 3, so a mode outside that range has to be set
    // directly.
    editor.editMode = 4;
    EXPECT_EQ(thrownMessage([&] { status(editor); }), "Illegal edit mode");
}

// Runs the damage editor through a command of the articulated model editor. Interpret does not
// return until the nested editor has closed, so its screen has to be read from the frame callback.
TEST_F(DamageEditorTest, TheArticulatedEditorRunsItOnANamedPart)
{
    build(0);
    CArticModelEditor artic(body_.get());
    // The first frame's status, read while the console shows it.
    int frames = 0;
    const int32_t middle = (gFrameBuffer.xMin + gFrameBuffer.xMax) / 2;
    ::testing::AssertionResult named = ::testing::AssertionFailure() << "no frame";
    ::testing::AssertionResult counted = ::testing::AssertionFailure() << "no frame";
    gOnFrame = [&] {
        // The results are stored here and checked after the run. They start as failures, so a
        // callback that never runs fails the test as well.
        if (frames++ == 0) {
            named = shows(pixels_, "hatch", middle - getEngineTextWidth("hatch") / 2, 0);
            counted = shows(pixels_, "damage regions: 0", kConsoleCharWidth, row(5));
        }
        // Esc leaves the nested editor; without it the run would have nothing to end it.
        gKeyState[cad_keys::kEsc] = 1;
    };
    // The two zooms differ, so finding 12345 afterwards proves that the saved value was put back
    // rather than the current one left alone.
    artic.savedZoom = 12345;
    gZoom = 20000;
    EXPECT_EQ(thrownMessage([&] { artic.Interpret(VRKStr("run editor damage hatch")); }), "");
    // The callback refers to local variables of this test, so it must not stay installed after
    // they are gone.
    gOnFrame = nullptr;
    EXPECT_TRUE(named);
    EXPECT_TRUE(counted);
    EXPECT_EQ(gZoom, 12345);
    EXPECT_EQ(hatch_->GetParent(), body_.get());
    int32_t x = 0, y = 0, z = 0;
    hatch_->GetPosition(x, y, z);
    EXPECT_EQ(x, 2560);
}

}  // namespace
