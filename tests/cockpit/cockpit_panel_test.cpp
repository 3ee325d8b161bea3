// The cockpit panel: which file it reads for the screen, its tags, an
// unknown gauge, the scroll limits and edge scrolling, the drawing layers,
// presses and help, a capture that outlives its gauge, the highlight and
// the files it lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cockpit/panels/cockpit.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_bridge.h"
#include "shell/startup/settings.h"
#include "panel_fixture.h"

namespace {

using cockpit_test::gGaugeEvents;
using cockpit_test::PanelOwner;
using cockpit_test::PanelTest;

class CockpitPanel : public PanelTest {
protected:
    // Which file a panel reads depends on which ones exist, so the files of one row must not be
    // there for the next. The folder is put back empty.
    void clearData() const
    {
        std::filesystem::remove_all(temp_.path() / "data");
        std::filesystem::create_directories(temp_.path() / "data");
    }
    // A panel file whose one gauge is named by the file, with one home.
    void writeNamedPanel(const std::string& file) const
    {
        // The identifier keeps the first four characters of the file name, so main.600 and
        // main.PNL both give "main". The gauge shows that a file was read; the panel's file name
        // shows which one.
        writePanel(file, "<home>\n480\n0\n0\n" + gauge(file, 0, 0, 10, 10));
    }
    static std::string gaugeIds(const CCockpit& panel)
    {
        // A semicolon ends each identifier, so the string shows the number and the order of the
        // gauges as well as their names.
        std::string ids;
        for (const auto& gauge : panel.GetGauges()) ids += std::string(gauge->GetUnitId().getText()) + ";";
        return ids;
    }
};

TEST_F(CockpitPanel, ReadsTheScreenHeightsFileThenIfrVfrAndPnl)
{
    // The rows fix the order of the search: the file of the screen's height, then the IFR file if
    // IFR panels are on, then the VFR file, then the PNL file. The name given to Init may have an
    // extension or none.
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool ifr;
        std::string read; // the file name after loading
        // Set when a file other than that of the screen's height was read. With no file at all it
        // stays clear, as the last row shows.
        bool notHeightFile;
    };
    const Case cases[] = {
        { "main.pnl", { "main.600", "main.IFR", "main.VFR", "main.PNL" }, true, "main.600", false },
        { "main.pnl", { "main.IFR", "main.VFR", "main.PNL" }, true, "main.IFR", true },
        { "main.pnl", { "main.IFR", "main.VFR", "main.PNL" }, false, "main.VFR", true },
        { "main.pnl", { "main.IFR", "main.PNL" }, false, "main.PNL", true },
        { "main", { "main.600", "main.PNL" }, false, "main.600", false },
        // Another height's file is not read; nothing is, and the panel is empty.
        { "main.pnl", { "main.480" }, true, "main.pnl", false },
    };
    screen(640, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read + (c.ifr ? " with IFR panels" : ""));
        clearData();
        for (const std::string& file : c.files) writeNamedPanel(file);
        useIFRPanels = c.ifr ? 1 : 0;
        CCockpit panel;
        panel.Init(c.name, STag('main'));
        panel.Activate();
        // Holds for the last row as well: a panel that finds no file still counts as loaded, just
        // without gauges.
        EXPECT_TRUE(panel.IsLoaded());
        EXPECT_EQ(panel.GetFileName().getText(), c.read);
        // The comparison minds upper and lower case, so "main.PNL" counts as read although
        // "main.pnl" was asked for.
        const bool readSomething = c.read != c.name;
        EXPECT_EQ(gaugeIds(panel), readSomething ? c.read.substr(0, 4) + ";" : "");
        EXPECT_EQ((panel.GetFileFlags() & CCockpit::kNotHeightFile) != 0, c.notHeightFile);
    }
}

TEST_F(CockpitPanel, AChangeOfScreenHeightRereadsOnlyAHeightsFile)
{
    struct Case {
        std::vector<std::string> files;
        bool force;
        std::string before, after;
    };
    // A panel read from a height's file looks again when the height changes and may end at another
    // kind of file. One read from the PNL file keeps it, even with a main.480 at hand, unless the
    // reload is forced.
    const Case cases[] = {
        { { "main.600", "main.480" }, false, "main.600", "main.480" },
        { { "main.600", "main.PNL" }, false, "main.600", "main.PNL" },
        { { "main.PNL", "main.480" }, false, "main.PNL", "main.PNL" },
        { { "main.PNL", "main.480" }, true, "main.PNL", "main.480" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + " -> " + c.after + (c.force ? " forced" : ""));
        clearData();
        for (const std::string& file : c.files) writeNamedPanel(file);
        screen(640, 600);
        CCockpit panel;
        panel.Init("main.pnl", STag('main'));
        panel.Activate();
        ASSERT_EQ(panel.GetFileName().getText(), c.before);
        // Kept to be compared by address in the row that rereads nothing. In the other rows this
        // gauge is freed, and a new one could come to lie at the same address, so no comparison is
        // made there.
        const CGauge* first = panel.GetGauges().at(0).get();
        screen(640, 480);
        EXPECT_EQ(panel.Reload(c.force), 1);
        EXPECT_TRUE(panel.IsActive());
        // After a reload the edge scrolling waits until the pointer has been inside, just as it
        // does after the first loading.
        EXPECT_TRUE(panel.IsEdgeScrollHeld());
        EXPECT_EQ(panel.GetFileName().getText(), c.after);
        ASSERT_EQ(panel.GetGauges().size(), 1u);
        EXPECT_EQ(gaugeIds(panel), c.after.substr(0, 4) + ";");
        // Still one: the homes of the file read before must not stay beside those of the new one.
        EXPECT_EQ(panel.GetHomeCount(), 1);
        if (c.before == c.after && !c.force) {
            EXPECT_EQ(panel.GetGauges()[0].get(), first);
        }
    }
}

TEST_F(CockpitPanel, NullPictureAndAlwaysOnLightsFromTags)
{
    screen(640, 480);
    // The picture's name is dropped when the whole of it is this word, in either case. "Null.pbm"
    // below merely begins with it and stays a file name.
    for (const char* name : { "NULL", "null" }) {
        CCockpit panel;
        cockpit_test::readObject(panel, std::string("<panl>\n") + name + "\n<clao>\n");
        EXPECT_EQ(panel.GetArtName().getLength(), 0) << name;
        EXPECT_EQ(panel.GetLightFlags(), CCockpit::kLightsOn | CCockpit::kLightsAlwaysOn);
    }
    CCockpit named;
    cockpit_test::readObject(named, "<panl>\nNull.pbm\n");
    EXPECT_STREQ(named.GetArtName().getText(), "Null.pbm");
}

TEST_F(CockpitPanel, HomeIsTheScreenHeightsEntryElseTheFirst)
{
    struct Case {
        // With 768 rows no entry fits and the first one is used; with no entry at all the scroll
        // is (0, 0). In the last row the entry for 600 rows is the sixth, so the panel falls back
        // to the first and gives (1, 1).
        std::vector<std::vector<int32_t>> homes; // screen height, scroll x, scroll y
        int32_t rows;
        int32_t x, y;
    };
    const Case cases[] = {
        { { { 480, 10, 20 }, { 600, 30, 40 } }, 600, 30, 40 },
        { { { 480, 10, 20 }, { 600, 30, 40 } }, 480, 10, 20 },
        { { { 480, 10, 20 }, { 600, 30, 40 } }, 768, 10, 20 },
        { {}, 600, 0, 0 },
        // A sixth entry is not kept, even for the screen's height.
        { { { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 }, { 4, 4, 4 }, { 5, 5, 5 }, { 600, 6, 6 } }, 600, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.homes.size() << " entries, " << c.rows << " rows");
        screen(640, c.rows);
        std::string items;
        for (const auto& home : c.homes)
            items += "<home>\n" + std::to_string(home[0]) + "\n" + std::to_string(home[1]) + "\n"
                + std::to_string(home[2]) + "\n";
        CCockpit panel;
        cockpit_test::readObject(panel, items);
        EXPECT_EQ(panel.GetHomeCount(), std::min<int32_t>(static_cast<int32_t>(c.homes.size()), 5));
        int32_t x = -1, y = -1;
        // The home is already applied when the object has been read, without an activation.
        panel.GetScroll(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(CockpitPanel, AnUnknownGaugeIsToldOnceAndPassedOver)
{
    screen(640, 480);
    // Its object holds a nested object, passed over with it.
    const std::string unknown = "<gage>\nzzzz\n<bgno>\n<size>\n0\n0\n5\n5\n<nedl>\n<bgno>\n<endo>\n<endo>\n";
    writePanel("main.PNL", gauge("frst", 0, 0, 10, 10) + unknown + gauge("last", 0, 0, 10, 10));
    CCockpit panel;
    panel.Init("main.pnl", STag('main'));
    panel.Activate();
    EXPECT_TRUE(panel.IsActive());
    EXPECT_TRUE(panel.IsLoaded());
    EXPECT_EQ(gaugeIds(panel), "frst;last;");
    // One report exactly, and asserted, because the next lines read the first element.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("main.PNL"), std::string::npos) << reports_[0];
    EXPECT_NE(reports_[0].find("Invalid gauge identifier. 'zzzz'"), std::string::npos) << reports_[0];

    // Drawing does not read the file again; reading it again after a
    // deactivation does not tell the same fault twice.
    for (int frame = 0; frame < 3; ++frame) panel.Draw(1);
    // Lets the gauges go, so the activation after it really reads the file, and meets the unknown
    // gauge, a second time.
    panel.Deactivate();
    panel.Activate();
    EXPECT_EQ(gaugeIds(panel), "frst;last;");
    EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(CockpitPanel, ScrollStaysWithinThePictureAndTheOutsideView)
{
    struct Case {
        const char* what;
        std::string items;
        int32_t startX, startY, dx, dy;
        int32_t x, y;
    };
    // A picture of 1024 x 480 with the outside view at (0, 100), 640 x 100 in size. On a screen of
    // 640 columns it can scroll sideways by 1024 - 640 = 384.
    const std::string wide = "<isiz>\n1024\n480\n<3Dxy>\n0\n100\n<3Dsz>\n640\n100\n";
    const Case cases[] = {
        { "right end", wide, 0, 200, 1000, 0, 384, 200 },
        { "left end", wide, 100, 200, -1000, 0, 0, 200 },
        { "bottom", wide, 0, 200, 0, 1000, 0, 480 },
        { "top", wide, 0, 200, 0, -1000, 0, 0 },
        { "narrow picture", "<isiz>\n400\n480\n<3Dxy>\n0\n100\n<3Dsz>\n400\n100\n", 0, 200, 100, 0, 0, 200 },
        { "narrow picture left", "<isiz>\n400\n480\n<3Dxy>\n0\n100\n<3Dsz>\n400\n100\n", 0, 200, -100, 0, 0, 200 },
        { "view left of the picture", "<isiz>\n1024\n480\n<3Dxy>\n-100\n100\n<3Dsz>\n640\n100\n", 0, 200, -1000,
            0, -100, 200 },
        { "view above the picture", "<isiz>\n640\n480\n<3Dxy>\n0\n0\n<3Dsz>\n640\n280\n", 0, 0, 0, 50, 0, 0 },
        // A negative height would put the limit at 480 - 1000 - 100.
        { "negative view height", "<isiz>\n640\n480\n<3Dxy>\n0\n100\n<3Dsz>\n640\n-1000\n", 0, 200, 0, 0, 0, 200 },
    };
    screen(640, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCockpit panel;
        cockpit_test::readObject(panel, c.items);
        // The start is set first and then moved, mostly by far more than the range, to show that a
        // large step stops at the limit instead of being refused. A picture narrower than the
        // screen does not move sideways at all, and a view that starts at -100 lets the scroll go
        // down to -100.
        panel.SetScroll(c.startX, c.startY);
        panel.ScrollBy(c.dx, c.dy);
        int32_t x = 0, y = 0;
        panel.GetScroll(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

class CockpitEdgeScroll : public CockpitPanel {
protected:
    void SetUp() override
    {
        CockpitPanel::SetUp();
        screen(640, 480, 32);
        writePicture("wide.pbm", 1024, 480, [](int32_t, int32_t) { return 5; });
        // Wider than the screen, with the view entirely above the picture's top row. With the
        // <scrl> tag this makes a divider panel, which the first test below asserts before it
        // scrolls.
        writePanel("wide.PNL", "<panl>\nwide.pbm\n<scrl>\n<3Dxy>\n0\n-1\n<3Dsz>\n1024\n1\n<home>\n480\n0\n0\n");
        owner.ViewThroughCockpit();
        // Edge scrolling works while the camera looks at the panel's owner, so the fixture sets
        // both the owner's view and the global camera object.
        gCameraObject = &owner;
        holder = std::make_unique<CCockpit>();
        holder->SetOwner(&owner);
        holder->Init("wide.pnl", STag('main'));
        holder->Activate();
        screen(640, 480);
        pointer();
    }
    void TearDown() override
    {
        // Its key binding names a key of the situation's key sets.
        holder.reset();
        CockpitPanel::TearDown();
    }
    // One frame of the frame time with the pointer at (x, y); scroll x after.
    int32_t frame(int32_t x, int32_t y, int32_t frameTime = 0x4000)
    {
        // The frame time counts 65536 to the second, so the default 0x4000 = 16384 is a quarter of
        // a second.
        gFrameTime = frameTime;
        // The position is set on the input device and read by UpdateScroll; no mouse event is
        // sent.
        gMouseInputDevice->SetPosition(x, y);
        holder->UpdateScroll();
        int32_t scrollX = 0, scrollY = 0;
        holder->GetScroll(scrollX, scrollY);
        return scrollX;
    }

    // Declared before the panel because the panel holds a plain pointer to it: members are
    // destroyed in reverse order, so the owner outlives the panel.
    PanelOwner owner;
    std::unique_ptr<CCockpit> holder;
};

TEST_F(CockpitEdgeScroll, ThreeHundredPixelsASecondOnceThePointerHasBeenInside)
{
    ASSERT_TRUE(holder->IsDividerPanel());
    // Right after loading the pointer must come inside first.
    EXPECT_EQ(frame(639, 240), 0);
    EXPECT_EQ(frame(320, 240), 0);
    // 300 x 0.25 s a frame.
    EXPECT_EQ(frame(639, 240), 75);
    EXPECT_EQ(frame(639, 240), 150);
    // 300 x 2184 / 65536 = 9.997, truncated.
    EXPECT_EQ(frame(639, 240, 0x888), 159);
    // At the left edge the same speed runs the other way: 159 - 75 = 84.
    EXPECT_EQ(frame(0, 240), 84);
    // Ten frames would carry the scroll to 84 + 750 = 834, so it has long stopped at the limit of
    // 384.
    for (int i = 0; i < 10; ++i) frame(639, 240);
    EXPECT_EQ(frame(639, 240), 1024 - 640);
}

TEST_F(CockpitEdgeScroll, PanFractionRunsFromMinusOneToOneAcrossTheRange)
{
    const struct {
        // The range is 0 to 1024 - 640 = 384, so its middle, 192, is the fraction 0.
        int32_t scrollX;
        double fraction;
    } cases[] = { { 0, -1.0 }, { 192, 0.0 }, { 384, 1.0 } };
    for (const auto& c : cases) {
        holder->SetScroll(c.scrollX, 0);
        EXPECT_DOUBLE_EQ(holder->GetPanFraction(), c.fraction) << c.scrollX;
    }
}

TEST_F(CockpitEdgeScroll, NothingScrollsWhenThePointerOrTheViewIsElsewhere)
{
    const struct {
        const char* what;
        int32_t setting;
        bool visible;
        bool viewed;
    } cases[] = {
        { "scrolling off", 0, true, true },
        { "pointer hidden", 1, false, true },
        { "another object viewed", 1, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        holder->SetScroll(0, 0);
        // Brings the pointer inside first. Otherwise the wait after loading would keep the scroll
        // at 0 and hide whether the setting under test does.
        frame(320, 240);
        mouseScrollingEnabled = c.setting;
        pointer().visible = c.visible;
        gCameraObject = c.viewed ? &owner : nullptr;
        EXPECT_EQ(frame(639, 240), 0);
        // A second frame at the edge, so that a scroll merely put off by one frame would show as
        // well.
        EXPECT_EQ(frame(639, 240), 0);
        // The settings go back before the next row, which has to start with just its own one
        // changed.
        mouseScrollingEnabled = 1;
        pointer().visible = true;
        gCameraObject = &owner;
    }
}

// The sample panel's shape: rows 0-279 the outside view (index 0), rows
// 280-479 the panel (index 7).
class CockpitPicture : public CockpitPanel {
protected:
    // Loads at 32 bits and then goes back to the plain screen, so that the pixels read later are
    // the picture's own indices. The given gauges follow the home in the panel file.
    void load(const std::string& gauges)
    {
        screen(640, 480, 32);
        writePicture("panel.pbm", 640, 480, [](int32_t, int32_t y) { return y < 280 ? 0 : 7; });
        writePanel("main.PNL", "<panl>\npanel.pbm\n<3Dxy>\n0\n0\n<3Dsz>\n640\n280\n<home>\n480\n0\n0\n" + gauges);
        holder = std::make_unique<CCockpit>();
        holder->Init("main.pnl", STag('main'));
        holder->Activate();
        screen(640, 480);
    }
    void TearDown() override
    {
        // Its key binding names a key of the situation's key sets.
        holder.reset();
        CockpitPanel::TearDown();
    }
    std::unique_ptr<CCockpit> holder;
};

TEST_F(CockpitPicture, LayerZeroShowsThroughTheOutsideViewLayerOneOnTop)
{
    // The first gauge covers rows 250 to 309 and so crosses row 280, where the picture turns
    // opaque. Its layer is 0: the upper part shows through the view and the lower part is covered.
    // The second gauge, on layer 1, lies wholly over the opaque part and must still show.
    load(gauge("back", 100, 250, 40, 60, 1, 20, 0) + gauge("frnt", 300, 300, 40, 40, 1, 30, 1));
    holder->Draw(1);
    const struct {
        int32_t x, y;
        int index;
    } pixels[] = {
        { 110, 260, 20 }, // layer 0 in the outside view
        { 110, 300, 7 },  // layer 0 under the picture
        { 310, 310, 30 }, // layer 1 over the picture
        { 320, 100, 0 },  // the outside view
        { 0, 280, 7 },    // the picture reaches every edge of the screen
        { 639, 479, 7 },
    };
    for (const auto& p : pixels) EXPECT_EQ(at(p.x, p.y), p.index) << p.x << ", " << p.y;
}

TEST_F(CockpitPicture, OnlyOpaquePixelsAreOnThePanel)
{
    load("");
    // Index 0 counts as a hole, so a press there is not the panel's. Row 280 is the first opaque
    // one, and row 480 lies below the last row of the picture.
    EXPECT_FALSE(holder->IsPointOnPanel(320, 100));
    EXPECT_TRUE(holder->IsPointOnPanel(320, 400));
    EXPECT_TRUE(holder->IsPointOnPanel(0, 280));
    EXPECT_FALSE(holder->IsPointOnPanel(320, 480));
    holder->Hide();
    // The same point was on the panel a moment ago; a hidden panel covers nothing.
    EXPECT_FALSE(holder->IsPointOnPanel(320, 400));
}

TEST_F(CockpitPanel, APanelDrawsOverTheWholeScreenAndLeavesTheViewsClipWindow)
{
    screen(640, 480);
    // Placed beyond the clip window set below, which ends at (400, 300). The gauge can appear only
    // if the panel opens the window to the whole screen while it draws.
    writePanel("main.PNL", gauge("corn", 600, 440, 20, 20, 1, 9));
    CCockpit panel;
    panel.Init("main.pnl", STag('main'));
    panel.Activate();
    // The outside view as the 3-D pass leaves it.
    setViewport(100, 50, 400, 300);
    panel.Draw(1);
    EXPECT_EQ(at(610, 450), 9);
    // Afterwards the window must be back at the view's bounds, or whatever draws next in the
    // outside view would run over the panel.
    const SClipWindow clip = currentClipWindow();
    EXPECT_EQ(clip.left, 100);
    EXPECT_EQ(clip.top, 50);
    EXPECT_EQ(clip.right, 400);
    EXPECT_EQ(clip.bottom, 300);
}

TEST_F(CockpitPanel, TheOutsideViewGetsItsRowsAndAtLeastTwenty)
{
    struct Case {
        const char* what;
        std::string items;
        int32_t top, bottom; // the clip window's rows afterwards
    };
    const std::string picture = "<panl>\npanel.pbm\n<home>\n480\n0\n0\n";
    // A view of 5 rows grows to 20, so 100 to 105 becomes 100 to 120. At the foot of the screen
    // there is no room below row 470, so the top moves up to 460 and the bottom ends at the last
    // row, 479. A negative height is treated as a short one.
    const Case cases[] = {
        { "the view's rows", "<3Dxy>\n0\n0\n<3Dsz>\n640\n280\n", 0, 280 },
        { "a short view", "<3Dxy>\n0\n100\n<3Dsz>\n640\n5\n", 100, 120 },
        { "a short view at the foot", "<3Dxy>\n0\n470\n<3Dsz>\n640\n5\n", 460, 479 },
        { "a negative height", "<3Dxy>\n0\n100\n<3Dsz>\n640\n-300\n", 100, 120 },
    };
    screen(640, 480, 32);
    writePicture("panel.pbm", 640, 480, [](int32_t, int32_t y) { return y < 280 ? 0 : 7; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writePanel("main.PNL", picture + c.items);
        CCockpit panel;
        panel.Init("main.pnl", STag('main'));
        panel.Activate();
        // Starts with a value other than the expected one, to show that SetViewport sets the zoom
        // itself.
        interiorCamZoom = 1234;
        setViewport(0, 0, 639, 479);
        panel.SetViewport();
        const SClipWindow clip = currentClipWindow();
        EXPECT_EQ(clip.top, c.top);
        EXPECT_EQ(clip.bottom, c.bottom);
        EXPECT_EQ(clip.left, 0);
        EXPECT_EQ(clip.right, 639);
        EXPECT_EQ(interiorCamZoom, 40960);
    }
}

TEST_F(CockpitPanel, ADividerPanelDrawsOnItsSideAndItsArrowsMoveTheDivider)
{
    screen(640, 480, 32);
    // Each picture is filled with one index of its own, so a single pixel tells whether it came
    // from an arrow or from the panel.
    writePicture("divileft.pbm", 10, 10, [](int32_t, int32_t) { return 3; });
    writePicture("divirght.pbm", 10, 10, [](int32_t, int32_t) { return 4; });
    writePicture("panel.pbm", 640, 480, [](int32_t, int32_t) { return 7; });
    // The outside view above the picture's top: the panel lies below the
    // divider, which starts at the top row.
    writePanel("main.PNL", "<panl>\npanel.pbm\n<scrl>\n<3Dxy>\n0\n-100\n<3Dsz>\n640\n100\n<home>\n480\n0\n0\n");
    auto panel = std::make_unique<CCockpit>();
    panel->Init("main.pnl", STag('main'));
    panel->Activate();
    ASSERT_EQ(panel->GetDividerSide(), CCockpit::kBelowDivider);
    ASSERT_EQ(panel->GetDividerY(), 0);

    CEventHandler* capture = nullptr;
    // The press lands on the left arrow, and the panel itself takes the capture instead of a
    // gauge. The drags that follow then move the divider to the pointer's row.
    EXPECT_EQ(panel->OnMouseDown(5, 3, 1, capture), 1);
    EXPECT_EQ(capture, static_cast<CEventHandler*>(panel.get()));
    EXPECT_TRUE(panel->IsPointOnPanel(635, 2));
    EXPECT_EQ(panel->OnMouseDrag(5, 200, 1), 1);
    EXPECT_EQ(panel->GetDividerY(), 200);
    // Far below the screen: the divider stops at the last row, 479. The next drag puts it back to
    // 200 for the drawing.
    EXPECT_EQ(panel->OnMouseDrag(5, 9999, 1), 1);
    EXPECT_EQ(panel->GetDividerY(), 479);
    panel->OnMouseDrag(5, 200, 1);

    screen(640, 480);
    // The arrows are drawn while the pointer is visible, so it has to be set up before Draw.
    pointer();
    panel->Draw(1);
    EXPECT_EQ(at(320, 199), 0);
    EXPECT_EQ(at(320, 200), 7);
    EXPECT_EQ(at(320, 479), 7);
    // The arrows sit on the divider while the pointer shows.
    EXPECT_EQ(at(2, 200), 3);
    EXPECT_EQ(at(637, 200), 4);
    // Row 150 is above the divider at 200 and belongs to the outside view, although the picture is
    // opaque all over.
    EXPECT_FALSE(panel->IsPointOnPanel(320, 150));
    EXPECT_TRUE(panel->IsPointOnPanel(320, 250));
    panel.reset();
}

TEST_F(CockpitPanel, TheFirstGaugeInFileOrderTakesThePressEvenAnsweringZero)
{
    screen(640, 480);
    // The first two gauges lie on the same spot, and the first answers 0. The press still ends
    // with it: the second receives no 'd', and without an answer of 1 nothing is captured.
    writePanel("main.PNL", gauge("zero", 10, 10, 50, 50, 0) + gauge("one_", 10, 10, 50, 50, 1)
            + gauge("othr", 200, 10, 50, 50, 1));
    CCockpit panel;
    panel.Init("main.pnl", STag('main'));
    panel.Activate();
    CEventHandler* capture = nullptr;
    EXPECT_EQ(panel.OnMouseDown(20, 20, 1, capture), 0);
    EXPECT_EQ(capture, nullptr);
    EXPECT_EQ(eventsOf("zero"), "ud");
    EXPECT_EQ(eventsOf("one_"), "u");

    // An answer of 1 is passed back by the panel, and the gauge that gave it becomes the capture.
    EXPECT_EQ(panel.OnMouseDown(210, 20, 1, capture), 1);
    EXPECT_EQ(capture, static_cast<CEventHandler*>(panel.FindGauge(STag('othr'))));
}

TEST_F(CockpitPanel, APressShowsHelpAtOnceRestingShowsItAfterASecond)
{
    screen(640, 480);
    pointer();
    // The picture is larger than the screen both ways, which leaves room for the home at (20, 30).
    // A scroll other than zero shows whether presses are converted to panel coordinates.
    writePanel("main.PNL", gauge("gage", 100, 100, 50, 50, 1) + "<home>\n480\n20\n30\n<isiz>\n1024\n1024\n"
            + "<3Dxy>\n0\n10\n<3Dsz>\n640\n10\n");
    CCockpit panel;
    panel.Init("main.pnl", STag('main'));
    panel.Activate();
    int32_t scrollX = 0, scrollY = 0;
    panel.GetScroll(scrollX, scrollY);
    ASSERT_EQ(scrollX, 20);
    ASSERT_EQ(scrollY, 30);

    // Screen (90, 150) is panel (110, 120).
    gGaugeEvents.clear();
    CEventHandler* capture = nullptr;
    panel.OnMouseDown(90, 150, 1, capture);
    ASSERT_EQ(gGaugeEvents.size(), 1u);
    EXPECT_EQ(gGaugeEvents[0], (cockpit_test::SGaugeEvent{ 'd', "gage", 110, 120 }));
    // A press sets the hover time to the full delay at once, so the very next Draw asks for the
    // help.
    EXPECT_EQ(panel.GetHoverTime(), CCockpit::kHelpDelay);
    panel.Draw(1);
    EXPECT_EQ(eventsOf("gage"), "d?");

    // Moving onto another spot of nothing forgets it; resting starts at 0.
    gGaugeEvents.clear();
    panel.OnMouseMove(600, 10);
    EXPECT_EQ(panel.GetHoveredGauge(), nullptr);
    gFrameTime = 0x4000;
    panel.OnMouseMove(90, 150);
    // Each move onto the gauge gives one 'o', and each Draw adds a quarter of a second. After four
    // draws one second has passed but no help has come yet; it comes with the fifth, after one
    // more move.
    for (int frame = 0; frame < 3; ++frame) {
        panel.Draw(1);
        panel.OnMouseMove(90, 150);
    }
    panel.Draw(1);
    EXPECT_EQ(eventsOf("gage"), "oooo");
    panel.OnMouseMove(90, 150);
    panel.Draw(1);
    EXPECT_EQ(eventsOf("gage"), "ooooo?");
}

TEST_F(CockpitPanel, ACaptureHeldByAGaugeEndsBeforeTheGaugeIsFreed)
{
    const struct {
        const char* what;
        int step;
    } cases[] = { { "reload", 0 }, { "deactivate", 1 }, { "destroy", 2 } };
    screen(640, 480);
    writePanel("main.PNL", gauge("held", 10, 10, 50, 50, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gGaugeEvents.clear();
        // Declared before the panel, so that it is still there when the panel, which points to it,
        // is destroyed at the end of the round.
        PanelOwner owner;
        auto panel = std::make_unique<CCockpit>();
        owner.panel = panel.get();
        // The situation hands its mouse events to the user's object, so the owner has to be that
        // object for the press to reach the panel.
        gUserObject = &owner;
        panel->SetOwner(&owner);
        panel->Init("main.pnl", STag('main'));
        panel->Activate();
        CEventHandler* target = nullptr;
        // The press goes through the situation and not straight to the panel, because it is the
        // situation that records the capture and must be made to forget it.
        ASSERT_EQ(gSituation->OnMouseDown(20, 20, 1, target), 1);
        ASSERT_EQ(gSituation->GetCaptureObject(), static_cast<CEventHandler*>(panel->FindGauge(STag('held'))));
        gSituation->OnMouseDrag(20, 20, 1);
        if (c.step == 0) panel->Reload(true);
        if (c.step == 1) panel->Deactivate();
        if (c.step == 2) panel.reset();
        EXPECT_EQ(gSituation->GetCaptureObject(), nullptr);
        // A poll after this reaches no gauge (a freed one would be caught
        // by the address checks).
        EXPECT_EQ(gSituation->OnMouseDrag(20, 20, 1), 0);
        // Loading, press, drag and the release forced by the end of the capture. Cut to four
        // because a reload builds a new gauge of the same name, whose events would follow.
        EXPECT_EQ(eventsOf("held").substr(0, 4), "udhr");
        // After the third step there is no panel left to detach. In the other two the owner is
        // taken off, and the global pointer cleared, before the local owner goes out of scope.
        if (panel) panel->SetOwner(nullptr);
        gUserObject = nullptr;
    }
}

TEST_F(CockpitPanel, AHighlightBlinksForFiveSecondsRoundTheGauge)
{
    screen(640, 480);
    writePanel("main.PNL", gauge("aspd", 100, 100, 50, 50));
    CCockpit panel;
    panel.Init("main.pnl", STag('main'));
    panel.Activate();
    // An identifier the panel does not have starts no highlight.
    panel.HighlightGauge(STag('none'));
    EXPECT_FALSE(panel.IsHighlightActive());
    panel.HighlightGauge(STag('aspd'));
    EXPECT_TRUE(panel.IsHighlightActive());
    gFrameTime = 0x4000;
    // Twenty frames of a quarter second are exactly five seconds, and the highlight still stands;
    // the next frame ends it.
    for (int frame = 0; frame < 20; ++frame) panel.DrawHighlight();
    EXPECT_TRUE(panel.IsHighlightActive());
    panel.DrawHighlight();
    EXPECT_FALSE(panel.IsHighlightActive());
}

TEST_F(CockpitPanel, ListsEachPanelFileWithItsPictureAndTheDividerArrows)
{
    screen(640, 480);
    writePanel("main.480", "<panl>\npanel.pbm\n");
    writePanel("main.PNL", "<panl>\npanel.pbm\n");
    writePicture("panel.pbm", 4, 4, [](int32_t, int32_t) { return 1; });
    temp_.write("art/panel.ACT", std::string(768, '\0'));
    CCockpit panel;
    panel.Init("main.pnl", STag('main'));
    StringList files;
    panel.CollectPanelFiles(files);
    panel.CollectSharedFiles(files);
    std::vector<std::string> names;
    StringIter walk(files);
    while (VRKStr* name = walk.next()) names.push_back(name->getText());
    // Each panel file that exists is followed by its picture and the picture's ACT file. Both
    // panels name the same picture, so it appears twice: repeats are not removed. The arrows come
    // last, from the second call, as they belong to no single panel.
    const std::vector<std::string> expected = { "data\\main.480", "art\\panel.pbm", "art\\panel.ACT", "data\\main.PNL",
        "art\\panel.pbm", "art\\panel.ACT", "art\\divileft.pbm", "art\\divirght.pbm" };
    EXPECT_EQ(names, expected);
}

TEST_F(CockpitPanel, AKeptPanelListedForItsFilesLoadsOnlyItsOwnGaugesAgain)
{
    screen(640, 480);
    // Both files have the <keep> tag and a gauge of a different name, so the gauges found at the
    // end tell which file filled the panel.
    writePanel("main.480", "<keep>\n" + gauge("m480", 0, 0, 10, 10));
    writePanel("main.PNL", "<keep>\n" + gauge("mpnl", 0, 0, 10, 10));
    CCockpit panel;
    panel.Init("main.pnl", STag('main'));
    // As the manager lists a panel's files: active around the listing.
    panel.Activate();
    StringList files;
    // Goes through both files, the PNL one included, although the panel itself uses the file for
    // 480 rows. Gauges met on the way must not stay with the panel, or "mpnl" would turn up below.
    panel.CollectPanelFiles(files);
    panel.Deactivate();
    panel.Activate();
    EXPECT_EQ(gaugeIds(panel), "m480;");
}

} // namespace
