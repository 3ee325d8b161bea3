// Click areas: inclusive hit tests moved by the offset, positions inside an
// area, the frames of its picture, drawing, copying and file collection.
#include "cockpit/gauges/click_area.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cockpit_art_fixture.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "render/images/packed_bitmap_set.h"

using cockpit_test::CockpitArtTest;
using cockpit_test::IndexFrame;
using cockpit_test::readObject;

namespace {

// Builds click areas from constructor coordinates or from panel text passed through readObject,
// then compares hits, positions, frames and drawn pixels with tables of expected values. The
// fixture supplies the scratch art folder and the published bitmap manager, so a test writes a set
// with writeSet before it has an area load it by name. The drawing test maps an IndexFrame and
// reads back palette indices, which are 10 plus the frame number. The later tests cover copying,
// the files an area reports, and walking and searching a list of areas.
class ClickAreaTest : public CockpitArtTest {};

TEST_F(ClickAreaTest, HitsIncludeEveryEdgeAndFollowTheOffset)
{
    CClickArea area;
    // The rectangle 10..30 by 20..40 moved by 100, 50 covers 110..130 by 70..90. Both far edges
    // count, so 130, 90 hits while 131, 90 misses.
    readObject(area, "<rect>\n10\n20\n30\n40\n<offs>\n100\n50\n");
    struct Case {
        int32_t x, y;
        bool hit;
    } cases[] = {
        {110, 70, true}, {130, 90, true}, {120, 80, true}, {131, 90, false}, {130, 91, false},
        {109, 70, false}, {110, 69, false}, {10, 20, false},  // the rectangle without its offset
    };
    for (const Case& c : cases) EXPECT_EQ(area.IsHit(c.x, c.y), c.hit) << c.x << "," << c.y;

    struct Centre {
        int32_t x, offset;
    } centres[] = {{120, 0}, {110, -10}, {131, 11}};
    // The result is x minus the middle of the moved rectangle: (110 + 130) / 2 = 120, so 110 gives
    // -10 and 131 gives 11.
    for (const Centre& c : centres) EXPECT_EQ(area.GetCentreOffset(c.x), c.offset) << c.x;
    // Halves truncate toward zero: the centre of -11 .. 0 is -5.
    CClickArea left(-11, 0, 0, 0);
    // 0 - (-5) = 5; a middle rounded down to -6 would give 6 instead.
    EXPECT_EQ(left.GetCentreOffset(0), 5);
}

TEST_F(ClickAreaTest, UpperHalfEndsAtTheIntegerMiddle)
{
    // The middle row is 11 / 2 = 5 and still belongs to the upper half, so y 5 passes and y 6
    // fails. The points at x 11 and x -1 have a good y but lie outside the rectangle, which must
    // fail too.
    CClickArea area(0, 0, 10, 11);
    struct Case {
        int32_t x, y;
        bool upper;
    } cases[] = {{5, 0, true}, {5, 5, true}, {5, 6, false}, {5, 11, false}, {11, 5, false}, {-1, 5, false}};
    for (const Case& c : cases) EXPECT_EQ(area.IsHitUpperHalf(c.x, c.y), c.upper) << c.x << "," << c.y;
    // The middle moves with the offset: 100 + 5 = 105 is the last upper row.
    area.SetOffset(0, 100);
    EXPECT_TRUE(area.IsHitUpperHalf(5, 105));
    EXPECT_FALSE(area.IsHitUpperHalf(5, 106));
}

TEST_F(ClickAreaTest, RelativePositionRunsFromZeroToOne)
{
    CClickArea area(10, 20, 30, 40);
    // With this offset the left edge is at 110 and the top at 70, so the point 115, 85 is 5 / 20 =
    // 0.25 across and 15 / 20 = 0.75 down.
    area.SetOffset(100, 50);
    struct Case {
        int32_t left, top, right, bottom;
        int32_t x, y;
        float fx, fy;
    } cases[] = {
        {10, 20, 30, 40, 110, 70, 0.0f, 0.0f},
        {10, 20, 30, 40, 130, 90, 1.0f, 1.0f},
        {10, 20, 30, 40, 115, 85, 0.25f, 0.75f},
        {10, 20, 10, 40, 110, 80, 0.0f, 0.5f},  // no width: 0 across
        {10, 20, 30, 20, 120, 70, 0.5f, 0.0f},  // no height: 0 down
        {10, 20, 10, 20, 110, 70, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // SetRect replaces the rectangle but keeps the offset, so the expected values still count
        // from the moved corner.
        area.SetRect(c.left, c.top, c.right, c.bottom);
        // -1 can't be a valid position, so an output that was never written fails the comparison.
        float fx = -1.0f, fy = -1.0f;
        area.GetRelativePosition(c.x, c.y, fx, fy);
        EXPECT_FLOAT_EQ(fx, c.fx) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(fy, c.fy) << c.x << "," << c.y;
    }
    // A miss leaves both as they were.
    area.SetRect(10, 20, 30, 40);
    float fx = -1.0f, fy = -2.0f;
    // x is one past the moved right edge of 130 while y is still inside; a miss in one direction
    // is enough to leave both outputs alone.
    area.GetRelativePosition(131, 90, fx, fy);
    EXPECT_EQ(fx, -1.0f);
    EXPECT_EQ(fy, -2.0f);
}

TEST_F(ClickAreaTest, FramesStayInsideTheSet)
{
    writeSet("knob.pbg", 5, 4, 3);
    CClickArea area;
    readObject(area, "<bmap>\nknob.pbg\n");
    ASSERT_EQ(area.GetFrameCount(), 5);
    struct Case {
        int32_t index, frame;
    } sets[] = {{3, 3}, {4, 4}, {5, 0}, {-1, 0}, {99, 0}};
    for (const Case& c : sets) {
        // Starting from frame 2 shows that a bad index resets the frame to 0 and doesn't just
        // leave the old frame in place.
        area.SetFrame(2);
        area.SetFrame(c.index);
        EXPECT_EQ(area.GetFrame(), c.frame) << c.index;
    }
    area.SetFrame(4);
    // From the last frame the call returns 5 although the stored frame goes round to 0, so the
    // return value must not be used as the current frame.
    EXPECT_EQ(area.NextFrame(), 5);
    EXPECT_EQ(area.GetFrame(), 0);
    // Stepping back from 0 goes round to the last frame, 5 - 1 = 4; the next step back is an
    // ordinary one to 3.
    area.PrevFrame();
    EXPECT_EQ(area.GetFrame(), 4);
    area.PrevFrame();
    EXPECT_EQ(area.GetFrame(), 3);

    // Without a set: SetFrame changes nothing, the steps stay at 0.
    CClickArea bare;
    bare.SetFrame(3);
    EXPECT_EQ(bare.GetFrame(), 0);
    EXPECT_EQ(bare.NextFrame(), 0);
    EXPECT_EQ(bare.GetFrame(), 0);
    bare.PrevFrame();
    EXPECT_EQ(bare.GetFrame(), 0);
}

TEST_F(ClickAreaTest, DrawsTheFrameAtTheRectanglesCorner)
{
    writeSet("knob.pbg", 5, 4, 3);
    CClickArea area;
    readObject(area, "<bmap>\nknob.pbg\n<rect>\n10\n20\n13\n22\n<offs>\n30\n1\n");
    // This is the frame that index -1 draws below, hence colour 10 + 1 = 11.
    area.SetFrame(1);
    struct Case {
        int32_t index;
        bool atOffset;
        std::vector<int32_t> box;
        int32_t colour;
    } cases[] = {
        {2, false, {15, 25, 18, 27}, 12},
        {-1, false, {15, 25, 18, 27}, 11},  // the current frame
        {4, true, {40, 21, 43, 23}, 14},
        {5, false, {-1, -1, -1, -1}, 0},  // past the frames: nothing
        {1000, true, {-1, -1, -1, -1}, 0},
    };
    for (const Case& c : cases) {
        // A fresh frame per case starts cleared, so pixels of an earlier case can't widen the box.
        // It must exist before the draw call, because its constructor maps the frame buffer.
        IndexFrame frame(64, 64);
        if (c.atOffset)
            area.DrawAtOffset(c.index);
        else
            area.Draw(5, 5, c.index);
        // Draw adds its own arguments to the corner and ignores the area's offset: 10 + 5 = 15 and
        // 20 + 5 = 25. DrawAtOffset uses the offset: 10 + 30 = 40 and 20 + 1 = 21. The box is
        // inclusive, so a frame 4 wide starting at 15 ends at 18.
        EXPECT_EQ(frame.drawnBox(), c.box) << c.index;
        if (c.box[0] >= 0) {
            EXPECT_EQ(frame.at(c.box[0], c.box[1]), c.colour) << c.index;
        }
    }
}

TEST_F(ClickAreaTest, SetPositionTakesTheCommonFrameSize)
{
    writeSet("knob.pbg", 3, 4, 6);
    writeSet("odd.pbg", {{4, 6}, {5, 6}});
    struct Case {
        const char* bitmap;
        std::vector<int32_t> rect;
    } cases[] = {
        {"knob.pbg", {7, 8, 11, 14}},
        {"odd.pbg", {7, 8, 7, 8}},  // frames differ: the area stays a point
        {"", {7, 8, 7, 8}},
        {"gone.pbg", {7, 8, 7, 8}},
    };
    for (const Case& c : cases) {
        // The old rectangle is 2 by 2, so keeping its size would give 9, 10 as the far corner.
        // Without one common frame size the area must shrink to 7, 8; with 4 by 6 frames it
        // reaches 7 + 4 = 11 and 8 + 6 = 14.
        CClickArea area(1, 2, 3, 4);
        if (*c.bitmap) area.SetBitmap(c.bitmap);
        area.SetPosition(7, 8);
        EXPECT_EQ((std::vector<int32_t>{area.Left(), area.Top(), area.Right(), area.Bottom()}), c.rect) << c.bitmap;
    }
}

TEST_F(ClickAreaTest, CopyKeepsTheIdentifierFrameFlagAndValue)
{
    writeSet("knob.pbg", 5, 4, 3);
    CClickArea from('from');
    readObject(from, "<rect>\n1\n2\n3\n4\n<bmap>\nknob.pbg\n<help>\nTurn me\n<offs>\n5\n6\n");
    from.SetFrame(3);
    from.SetFlag(7);
    from.SetValue(8);
    CClickArea to('to  ');
    to.SetFrame(1);
    to.SetFlag(9);
    to.SetValue(10);
    to.CopyFrom(from);
    EXPECT_EQ((std::vector<int32_t>{to.Left(), to.Top(), to.Right(), to.Bottom(), to.OffsetX(), to.OffsetY()}),
        (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    // The pointers are compared: both areas refer to the same loaded set, not to two equal ones.
    EXPECT_EQ(to.GetBitmapSet(), from.GetBitmapSet());
    EXPECT_STREQ(to.GetBitmapName().getText(), "knob.pbg");
    VRKStr help;
    EXPECT_EQ(to.GetHelpText(help), 1);
    EXPECT_STREQ(help.getText(), "Turn me");
    EXPECT_EQ(to.GetTag(), STag('to  '));
    // 0 also shows that frame 3 of the source wasn't taken over along with its picture.
    EXPECT_EQ(to.GetFrame(), 0);  // to had no set when its frame was set
    EXPECT_EQ(to.GetFlag(), 9);
    EXPECT_EQ(to.GetValue(), 10);

    CClickArea silent;
    VRKStr untouched("kept");
    // A return of 0 means the caller's string was left alone, so callers must look at the result
    // before using the text.
    EXPECT_EQ(silent.GetHelpText(untouched), 0);
    EXPECT_STREQ(untouched.getText(), "kept");
    EXPECT_EQ(silent.SetMouseCursor(nullptr), 0);
    EXPECT_EQ(silent.ShowCursor(), 0);
}

TEST_F(ClickAreaTest, NamesFromPanelFilesMustStayInsideTheDataFolders)
{
    writeSet("knob.pbg", 2, 4, 3);
    struct Case {
        const char* items;
        std::vector<std::string> files;
        bool picture;
    } cases[] = {
        {"<bmap>\nknob.pbg\n", {"art\\knob.pbg", "art\\knob.ACT"}, true},
        {"<bmap>\n../knob.pbg\n", {}, false},
        {"<bmap>\n/knob.pbg\n<curs>\n..\\arrow.cur\n", {}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        CClickArea area;
        readObject(area, c.items);
        StringList files;
        area.CollectArtFiles(files);
        std::vector<std::string> names;
        // StringList positions start at 1, so the loop runs up to and including count().
        for (uint16_t i = 1; i <= files.count(); ++i) names.push_back(files.at(i)->getText());
        // One accepted picture name yields two files, the set and the palette beside it. A name
        // that climbs out with .. or starts at the root yields neither a file nor a loaded set.
        EXPECT_EQ(names, c.files) << c.items;
        EXPECT_EQ(area.GetBitmapSet() != nullptr, c.picture) << c.items;
        EXPECT_EQ(area.GetCursor(), nullptr);
        StringList cursorFiles;
        area.CollectCursorFiles(cursorFiles);
        EXPECT_EQ(cursorFiles.count(), 0);
    }
}

TEST_F(ClickAreaTest, ListsAreWalkedAndSearchedInOrder)
{
    CClickAreaList list;
    // The list owns its areas; the iterator and FindClickArea hand out plain pointers that are
    // good only while the list keeps the area.
    list.push_back(std::make_unique<CClickArea>(STag('one '), 0, 0, 10, 10));
    list.push_back(std::make_unique<CClickArea>(STag('two '), 5, 5, 20, 20));
    list.push_back(std::make_unique<CClickArea>(STag('thre'), 30, 30, 40, 40));
    CClickAreaIter walk(list);
    std::vector<std::string> tags;
    while (!walk.IsDone()) tags.push_back(walk.Next()->GetTag().getText());
    EXPECT_EQ(tags, (std::vector<std::string>{"one ", "two ", "thre"}));
    // Past the end Next gives null instead of starting over; walking again takes a Reset.
    EXPECT_EQ(walk.Next(), nullptr);
    walk.Reset();
    EXPECT_EQ(walk.Next(), list[0].get());

    // 7, 7 lies in both 0..10 and 5..20, so list order decides. 15, 15 is only in the second area,
    // and 25, 25 falls in the gap between 20 and 30.
    EXPECT_EQ(FindClickArea(list, 7, 7), list[0].get());  // the first of two that hit
    EXPECT_EQ(FindClickArea(list, 15, 15), list[1].get());
    EXPECT_EQ(FindClickArea(list, 25, 25), nullptr);
}

}  // namespace
