// Scenery objects of a half tile as the editor pages the half tile out (and
// so rewrites its scenery file) and back in, in the editor started headless
// on the sample world: an animated object keeps its segments, and the
// terrain commands that end early leave the loading of scenery objects on.
#include "editor/dialogs/terrain_dialogs.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/world_globals.h"
#include "shell/toolkit/standard_form.h"
#include "sim/objects/animated_object.h"
#include "sim/sample_world.h"
#include "support/editor_app_fixture.h"
#include "terrain_commands.h"
#include "tools/peer_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using terrain_test::kCreateGlobeTileTexture;
using terrain_test::kCreateSceneryArea;

std::string positionLines(const SPosition& at)
{
    VRKStr latitude, longitude;
    at.FormatLatitude(latitude, false);
    at.FormatLongitude(longitude, false);
    return std::string(latitude.getText()) + "\n" + longitude.getText() + "\n" + std::to_string(at.altitude) + "\n";
}

class SceneryPagingTest : public test_support::EditAppTest {
protected:
    void SetUp() override
    {
        EditAppTest::SetUp();
        // West of the editor's start, so that its half tile is loaded at the
        // start; the two legs run north, then east, each for a long time.
        mStart = sampleWorldPoint().OffsetBy(SVector(-1500.0, 0.0, 0.0));
        mStart.altitude = 50.0;
        mCorner = mStart.OffsetBy(SVector(0.0, 0.0, 600.0));
        mCorner.altitude = 60.0;
        mEnd = mCorner.OffsetBy(SVector(600.0, 0.0, 0.0));
        mEnd.altitude = 70.0;
        mHx = CGlobe::GetHalfTileX(mStart);
        mHz = CGlobe::GetHalfTileZ(mStart);
        for (const SPosition& at : {mCorner, mEnd}) {
            ASSERT_EQ(CGlobe::GetHalfTileX(at), mHx);
            ASSERT_EQ(CGlobe::GetHalfTileZ(at), mHz);
        }
        char name[64];
        std::snprintf(name, sizeof name, "DATA\\D%03d%03d\\ANIMATED.S%1d%1d", mHx / 2, mHz / 2, mHx % 2, mHz % 2);
        mFile = name;
        const std::string flags = std::to_string(kGestaltScenery | kGestaltVisible | kGestaltNoGroundSnap);
        const std::string text = "<bgno>\n<wobj>\nanim\n<bgno>\n<geop>\n" + positionLines(mStart) + "<flag>\n" + flags +
                                 "\n<actn>\n1\n"
                                 "<anim>\n<bgno>\n<id__>\nLEG1\n<strt>\n" + positionLines(mStart) + "<end_>\n" +
                                 positionLines(mCorner) + "<secs>\n5000\n<hrot>\n15\n<endo>\n"
                                 "<anim>\n<bgno>\n<id__>\nLEG2\n<strt>\n" + positionLines(mCorner) + "<end_>\n" +
                                 positionLines(mEnd) + "<secs>\n4000\n<snap>\n<endo>\n"
                                 "<crnt>\nLEG2\n<endo>\n<endo>\n";
        tool_test::writeBytes(platform::resolvePath(mFile), text);
    }
    void TearDown() override
    {
        toolkit::gModalFormIdle = nullptr;
        EditAppTest::TearDown();
    }

    // The animated object of the situation, null when it is not loaded.
    static CAnimatedObject* Loaded()
    {
        const CWorldObjectList* list = gSceneryManagerHooks.worldObjects ? gSceneryManagerHooks.worldObjects() : nullptr;
        if (!list) return nullptr;
        CWorldObjectIter walk(*list);
        while (CWorldObject* object = walk.next())
            if (auto* animated = dynamic_cast<CAnimatedObject*>(object)) return animated;
        return nullptr;
    }
    // The camera and the globe's view there, paged as the editor's idle
    // pass pages them.
    void MoveTo(const SPosition& at)
    {
        moveCameraObjectTo(at);
        mApp->OnIdle(0);
    }
    SPosition Away() const { return SPosition(mStart.latitude + 4 * 3600.0, mStart.longitude.value(), 500.0); }
    SPosition Home() const { return mStart.OffsetBy(SVector(1500.0, 0.0, 0.0)); }

    // The object as the file gave it.
    void ExpectTheObject(const CAnimatedObject* object) const
    {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetAction(), CAnimatedObject::kTurnBack);
        EXPECT_EQ(object->GetCurrentId(), STag::fromChars("LEG2"));
        const CAnimationSegment* first = object->GetFirstSegment();
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->next, object->GetLastSegment());
        EXPECT_EQ(object->GetCurrentSegment(), object->GetLastSegment());
        const CAnimationSegment* second = first->next;
        struct Case {
            const CAnimationSegment* segment;
            const char* id;
            SPosition start, end;
            double seconds, heading;
            bool snap;
        } cases[] = {{first, "LEG1", mStart, mCorner, 5000.0, 15.0, false},
                     {second, "LEG2", mCorner, mEnd, 4000.0, 0.0, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            EXPECT_EQ(c.segment->id, STag::fromChars(c.id));
            EXPECT_NEAR(c.segment->start.latitude, c.start.latitude, 0.05);
            EXPECT_NEAR(c.segment->start.longitude.value(), c.start.longitude.value(), 0.05);
            EXPECT_EQ(c.segment->start.altitude, c.start.altitude);
            EXPECT_NEAR(c.segment->end.latitude, c.end.latitude, 0.05);
            EXPECT_NEAR(c.segment->end.longitude.value(), c.end.longitude.value(), 0.05);
            EXPECT_EQ(c.segment->end.altitude, c.end.altitude);
            EXPECT_EQ(c.segment->seconds, c.seconds);
            EXPECT_EQ(c.segment->headingOffset, c.heading);
            EXPECT_EQ(c.segment->snap, c.snap);
        }
    }

    SPosition mStart, mCorner, mEnd;
    int mHx = 0, mHz = 0;
    std::string mFile;
};

// Paged out the half tile's scenery file is rewritten with the object's
// action, segments and current segment; paged in again the object is as the
// file first gave it.
TEST_F(SceneryPagingTest, AnAnimatedObjectKeepsItsSegmentsThroughAPageOutAndIn)
{
    Start();
    mApp->OnIdle(0);
    ExpectTheObject(Loaded());

    const std::string first = tool_test::readBytes(platform::resolvePath(mFile));
    MoveTo(Away());
    ASSERT_EQ(Loaded(), nullptr);
    const std::string written = tool_test::readBytes(platform::resolvePath(mFile));
    EXPECT_NE(written, first) << "the half tile was not rewritten";
    for (const char* item : {"<actn>", "<crnt>", "LEG1", "LEG2", "<strt>", "<end_>", "<secs>", "<hrot>", "<snap>"})
        EXPECT_NE(written.find(item), std::string::npos) << item << "\n" << written;
    size_t segments = 0;
    for (size_t at = written.find("<anim>"); at != std::string::npos; at = written.find("<anim>", at + 1)) ++segments;
    EXPECT_EQ(segments, 2u) << written;

    MoveTo(Home());
    ExpectTheObject(Loaded());
}

// Dialogs 3002 and 3035 cancelled, or given a description that is empty or
// cannot be read: the globe goes on loading scenery objects, and a half tile
// paged in afterwards comes with its objects.
TEST_F(SceneryPagingTest, TerrainCommandsThatEndEarlyLeaveSceneryLoadingOn)
{
    Start();
    mApp->OnIdle(0);
    ASSERT_NE(Loaded(), nullptr);
    MoveTo(Away());
    ASSERT_EQ(Loaded(), nullptr);
    ASSERT_TRUE(gGlobe->TestFlags(CGlobe::kLoadScenery));

    using Reply = std::function<void(toolkit::CStandardForm&)>;
    auto typed = [](const char* name) -> Reply {
        return [name](toolkit::CStandardForm& form) {
            form.type(CNewSceneryDialog::IDC_INPUT_FILE, name);
            form.click(toolkit::IDOK);
        };
    };
    struct Case {
        int command;
        const char* what;
        std::vector<Reply> answers;
    };
    const Case cases[] = {
        {kCreateSceneryArea, "area, Cancel", {}},
        {kCreateSceneryArea, "area, empty name", {typed("")}},
        {kCreateSceneryArea, "area, no such description", {typed("terrain\\absent")}},
        {kCreateGlobeTileTexture, "globe tile texture, Cancel", {}},
        {kCreateGlobeTileTexture, "globe tile texture, empty name", {typed("")}},
        {kCreateGlobeTileTexture, "globe tile texture, no such description", {typed("terrain\\absent")}},
    };
    for (const Case& c : cases) {
        Answer(c.answers);
        const int dialogs = mDialogs;
        EXPECT_TRUE(mApp->OnCommand(c.command)) << c.what;
        EXPECT_EQ(mDialogs, dialogs + 1) << c.what;
        EXPECT_TRUE(gGlobe->TestFlags(CGlobe::kLoadScenery)) << c.what;
    }
    // A globe that was not loading scenery objects is left so.
    gGlobe->ClearFlags(CGlobe::kLoadScenery);
    Answer({});
    mApp->OnCommand(kCreateSceneryArea);
    EXPECT_FALSE(gGlobe->TestFlags(CGlobe::kLoadScenery));
    gGlobe->SetFlags(CGlobe::kLoadScenery);

    MoveTo(Home());
    ExpectTheObject(Loaded());
}

}  // namespace
