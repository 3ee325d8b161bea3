/*
 * Checks needles from the text that describes them to the pixels they draw, with small bitmap
 * sets, edge lists and data files written for each test. A description is read into a needle,
 * directly or through a holder that shares it by identifier, and the end of that read settles art,
 * frame size and pivot. The later tests turn angles into frames, draw them, collect the file names
 * and write the needle back. The fixture's files must exist before the read that names them, and
 * the fixture's report list shows what was refused.
 */
#include "cockpit/art/needle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cockpit/art/needle_manager.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit_art_fixture.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "render/images/packed_bitmap_set.h"

using cockpit_test::CockpitArtTest;
using cockpit_test::IndexFrame;
using cockpit_test::readObject;
using cockpit_test::writeObject;

namespace {

// StringList counts from 1, so the loop runs from 1 up to and including count().
std::vector<std::string> names(const StringList& list)
{
    std::vector<std::string> out;
    for (uint16_t i = 1; i <= list.count(); ++i) out.push_back(list.at(i)->getText());
    return out;
}

class NeedleTest : public CockpitArtTest {};

// What a needle gauge reads around its 'nedl' item: the item, then a tag
// after the needle's description.
class NeedleHolder : public CStreamableObject {
public:
    // readSharedNeedle gets the stream just after the 'nedl' tag and has to consume the identifier
    // and the whole description. Otherwise the next tag seen here would be one from inside it.
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'nedl') {
            needle = readSharedNeedle(stream);
            return kTagHandled;
        }
        if (tag == 'sang') {
            stream.ReadDouble(after);
            return kTagHandled;
        }
        // Tags that are not the holder's own go to the base class.
        return CStreamableObject::ReadTag(tag, stream);
    }
    CNeedle* needle = nullptr;
    // Filled from the tag behind the description, so its value shows that the stream was left in
    // the right place.
    double after = 0.0;
};

// Four holders read in turn: one defines 'hand', one meets it again, one names another needle and
// one reads with no manager at all.
TEST_F(NeedleTest, FirstGaugeDefinesASharedNeedleLaterOnesSkipTheirs)
{
    // The sets differ in frame count, 36 against 3, so the count tells which of them a needle
    // took.
    writeSet("hand.pbg", 36, 5, 5);
    writeSet("other.pbg", 3, 5, 5);
    NeedleHolder first;
    readObject(first, "<nedl>\nhand\n<bgno>\n<base>\nhand\n<maxd>\n180\n<endo>\n<sang>\n12\n");
    ASSERT_NE(first.needle, nullptr);
    EXPECT_EQ(first.needle->GetId(), STag('hand'));
    EXPECT_EQ(first.needle->GetMaximumAngle(), 180.0);
    EXPECT_EQ(first.needle->GetFrameCount(), 36);
    EXPECT_EQ(first.after, 12.0);

    // A differing description, with an object nested in it, is passed over.
    NeedleHolder second;
    // The nested 'bgno' and 'endo' pair has to be counted. A skip that ended at the first 'endo'
    // would stop inside the description, and 'sang' would not be the next tag.
    readObject(second,
        "<nedl>\nhand\n<bgno>\n<base>\nother\n<maxd>\n90\n<bgno>\n<mind>\n4\n<endo>\n<endo>\n<sang>\n13\n");
    EXPECT_EQ(second.needle, first.needle);
    EXPECT_EQ(first.needle->GetMaximumAngle(), 180.0);
    EXPECT_STREQ(first.needle->GetBaseName().getText(), "hand");
    EXPECT_EQ(second.after, 13.0);
    // The skipped description left no extra needle in the manager.
    EXPECT_EQ(gNeedleManager->GetNeedleCount(), 1);

    // Another identifier makes a needle of its own.
    NeedleHolder third;
    readObject(third, "<nedl>\nmins\n<bgno>\n<base>\nother\n<endo>\n");
    ASSERT_NE(third.needle, nullptr);
    EXPECT_NE(third.needle, first.needle);
    EXPECT_EQ(third.needle->GetFrameCount(), 3);

    // Without a situation's manager the description is read past.
    test_support::RestoredValue<CNeedleManager*> none(gNeedleManager);
    // The old pointer is held in none before it is cleared, because the fixture's manager is still
    // needed afterwards.
    gNeedleManager = nullptr;
    NeedleHolder lone;
    readObject(lone, "<nedl>\nhand\n<bgno>\n<base>\nhand\n<endo>\n<sang>\n14\n");
    // No needle is handed out, yet 'sang' is still reached, so the description was consumed.
    EXPECT_EQ(lone.needle, nullptr);
    EXPECT_EQ(lone.after, 14.0);
}

// Frame size and pivot are settled once the whole description is in, since they depend on which
// items were given.
TEST_F(NeedleTest, EndReadTakesTheSetTheFrameSizeAndThePivot)
{
    // Odd sizes show the truncation: 9 / 2 is 4 and 21 / 2 is 10. The height and width also
    // differ, so swapped axes would be noticed.
    writeSet("hand.pbg", 36, 9, 21);
    struct Case {
        const char* items;
        // A given 'offx' or 'offy' replaces half the frame for that axis. A frame size given in
        // full is halved in place of the set's, so 6 by 8 has its pivot at 3, 4.
        int32_t width, height, pivotX, pivotY;
    } cases[] = {
        {"<base>\nhand.pbg\n", 9, 21, 4, 10},  // the extension goes; half the frame, truncated
        {"<base>\nHAND\n<offx>\n2\n<offy>\n19\n", 9, 21, 2, 19},
        {"<base>\nhand\n<sizx>\n6\n<sizy>\n8\n", 6, 8, 3, 4},
        {"<base>\nhand\n<sizx>\n6\n", 9, 21, 4, 10},  // one size missing: both from the set
    };
    for (const Case& c : cases) {
        CNeedle needle('hand');
        readObject(needle, c.items);
        SCOPED_TRACE(c.items);
        // The text before the name, "<base>" and its line end, is seven characters long, so
        // items[7] is the first letter of the name. The name keeps its case.
        EXPECT_STREQ(needle.GetBaseName().getText(), c.items[7] == 'H' ? "HAND" : "hand");
        ASSERT_NE(needle.GetBitmapSet(), nullptr);
        EXPECT_EQ(needle.GetFrameCount(), 36);
        EXPECT_EQ(needle.GetFrameWidth(), c.width);
        EXPECT_EQ(needle.GetFrameHeight(), c.height);
        EXPECT_EQ(needle.GetPivotX(), c.pivotX);
        EXPECT_EQ(needle.GetPivotY(), c.pivotY);
        EXPECT_TRUE(needle.HasArt());
    }
    // Every needle of the set shares the one cached set.
    EXPECT_EQ(gPackedBitmapManager->GetBitmapSetCount(), 1);
    EXPECT_TRUE(reports_.empty());
}

// The frame is frames / maximum angle × the angle, with the angle truncated and reduced first and
// the result truncated too. Frames are counted from angle 0, not from 'mind': with a minimum of
// 90, the angle 90 gives frame 9. The minimum only cuts off what lies below it, as -1.
TEST_F(NeedleTest, FramesCoverTheAngleRangeEvenly)
{
    // 36 frames over 360 degrees make 10 degrees a frame, and with 'maxd' 180 they make 5.
    writeSet("hand.pbg", 36, 4, 4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* range;
        double angle;
        int32_t frame;
    } cases[] = {
        {"", 179.9, 17},  // truncated to 179: 36 / 360 × 179 = 17.9
        {"", 360.0, 0},   // 360 mod 360
        {"", 359.99, 35},
        {"", 0.0, 0},
        {"", 725.0, 0},  // 725 mod 360 = 5: frame 0.5 → 0
        {"", 730.0, 1},
        {"", -1.0, -1},  // below the minimum angle
        {"", nan, -1},
        {"", 1e300, 0},  // reduced exactly in doubles (expected worked out below)
        {"<mind>\n90\n", 89.9, -1},
        {"<mind>\n90\n", 90.0, 9},
        {"<maxd>\n180\n", 179.0, 35},
        {"<maxd>\n180\n", 200.0, 4},  // 200 mod 180 = 20: 36 / 180 × 20 = 4
        {"<mind>\n-90\n", -45.0, -1},  // a negative frame draws nothing
        {"<mind>\n-90\n", -0.5, 0},    // truncated to 0
    };
    for (const Case& c : cases) {
        CNeedle needle('hand');
        readObject(needle, std::string("<base>\nhand\n") + c.range);
        SCOPED_TRACE(std::string(c.range) + " " + std::to_string(c.angle));
        // The remainder of 1e300 is not obvious by hand, so that row's frame is worked out here
        // instead of taken from the table.
        int32_t expected = c.frame;
        if (c.angle == 1e300) {
            // fmod gives the exact remainder for doubles. A conversion to an integer type first
            // would overflow.
            const double a = std::fmod(std::trunc(1e300), 360.0);
            expected = static_cast<int32_t>(std::trunc(36.0 / 360.0 * a));
        }
        EXPECT_EQ(needle.FrameForAngle(c.angle), expected);
    }
}

TEST_F(NeedleTest, DrawsTheFrameOfTheAngleAroundThePivot)
{
    writeSet("hand.pbg", 36, 5, 7);
    CNeedle needle('hand');
    // Only 'offx' is given, so the pivot's y is half the height, 7 / 2 = 3.
    readObject(needle, "<base>\nhand\n<offx>\n1\n");
    IndexFrame frame(64, 64);
    needle.Draw(30, 20, 179.9);
    // Pivot (1, 3) of the frame at (30, 20): the frame's top-left at (29, 17).
    EXPECT_EQ(frame.drawnBox(), (std::vector<int32_t>{29, 17, 33, 23}));
    // The test sets paint frame n with palette index 10 + n, so this pixel shows that 179.9
    // degrees drew frame 17.
    EXPECT_EQ(frame.at(29, 17), 10 + 17);
}

TEST_F(NeedleTest, NeedlesThatCannotBeDrawnAreReportedAndDrawNothing)
{
    writeSet("hand.pbg", 36, 5, 5);
    // Two frames of 5 by 5 and 6 by 5 leave the set without one common size.
    writeSet("odd.pbg", {{5, 5}, {6, 5}});
    struct Case {
        // A maximum of 0.5 is refused like 0, although it is above zero.
        const char* items;
        const char* report;  // a part of the one line reported
    } cases[] = {
        {"<base>\nhand\n<maxd>\n0\n", "'maxd'"},
        {"<base>\nhand\n<maxd>\n0.5\n", "'maxd'"},
        {"<base>\nhand\n<maxd>\n-360\n", "'maxd'"},
        {"<base>\nodd\n", "differ in size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // Reports are dropped per case, so the single one expected below belongs to this needle.
        reports_.clear();
        CNeedle needle('hand');
        readObject(needle, c.items);
        EXPECT_FALSE(needle.HasArt());
        IndexFrame frame(64, 64);
        // Several angles are drawn, 0.4 among them, to show that drawing adds no report and no
        // pixel.
        for (double angle : {0.0, 0.4, 90.0, 359.0}) needle.Draw(30, 30, angle);
        EXPECT_EQ(frame.drawnBox(), (std::vector<int32_t>{-1, -1, -1, -1}));
        // Reported at the end of the read, once however often it is drawn.
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_NE(reports_[0].find(c.report), std::string::npos) << reports_[0];
    }
    // Frames that differ are drawn when the needle gives its own size.
    CNeedle sized('odd ');
    // With both 'sizx' and 'sizy' given, no common size has to be taken from the set.
    readObject(sized, "<base>\nodd\n<sizx>\n5\n<sizy>\n5\n");
    EXPECT_TRUE(sized.HasArt());
}

// An edge file counts only if it has one list per frame. With 3 lists for 4 frames none of them is
// kept, but the needle still has its art.
TEST_F(NeedleTest, EdgeListsLoadOnlyOnePerFrame)
{
    writeSet("hand.pbg", 4, 5, 5);
    writeSet("bare.pbg", 4, 5, 5);
    writeEdges("hand.AAI", 4);
    writeEdges("bare.AAI", 3);
    CNeedle hand('hand');
    readObject(hand, "<base>\nhand\n");
    EXPECT_EQ(hand.GetEdgeLists().size(), 4u);
    CNeedle bare('bare');
    readObject(bare, "<base>\nbare\n");
    EXPECT_TRUE(bare.GetEdgeLists().empty());
    EXPECT_TRUE(bare.HasArt());
}

TEST_F(NeedleTest, DataFileIsFollowedOneLevelOnly)
{
    writeSet("hand.pbg", 36, 5, 5);
    // The data file names itself. Following that inner 'file' item would read the same file again
    // without end, so it is reported and left.
    temp_.write("data/hand.txt", "<bgno>\n<base>\nhand\n<mind>\n10\n<file>\nhand.txt\n<endo>\n");
    CNeedle needle('hand');
    // Items from the data file merge with those around it: 'maxd' and 'offy' come from here,
    // 'base' and 'mind' from the file.
    readObject(needle, "<maxd>\n270\n<file>\nhand.txt\n<offy>\n1\n");
    EXPECT_STREQ(needle.GetFileName().getText(), "hand.txt");
    EXPECT_STREQ(needle.GetBaseName().getText(), "hand");
    EXPECT_EQ(needle.GetMinimumAngle(), 10.0);
    EXPECT_EQ(needle.GetMaximumAngle(), 270.0);
    EXPECT_EQ(needle.GetPivotY(), 1);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("hand.txt"), std::string::npos);

    // A file that does not open keeps what was read.
    CNeedle missing('miss');
    // Reading goes on after the file that fails to open: 'base' before it is kept and 'mind'
    // behind it is still read.
    readObject(missing, "<base>\nhand\n<file>\nnone.txt\n<mind>\n5\n");
    EXPECT_EQ(missing.GetMinimumAngle(), 5.0);
    EXPECT_TRUE(missing.HasArt());
}

// A name that climbs out of its folder or starts from a root or a drive is dropped with a report,
// both as art and as data file.
TEST_F(NeedleTest, UnsafeNamesAreReportedAndIgnored)
{
    writeSet("hand.pbg", 2, 5, 5);
    for (const char* name : {"../hand", "/etc/passwd", "c:\\art\\hand", "..\\hand"}) {
        SCOPED_TRACE(name);
        reports_.clear();
        CNeedle base('base');
        readObject(base, std::string("<base>\n") + name + "\n");
        EXPECT_EQ(base.GetBaseName().getLength(), 0);
        EXPECT_FALSE(base.HasArt());
        CNeedle file('file');
        readObject(file, std::string("<file>\n") + name + "\n");
        EXPECT_EQ(file.GetFileName().getLength(), 0);
        // One report comes from the 'base' item and one from the 'file' item.
        EXPECT_EQ(reports_.size(), 2u);
    }
}

// The shared flag decides which of the two collectors lists the needle's files, and the other list
// stays empty.
TEST_F(NeedleTest, CollectsItsFilesByTheSharedFlag)
{
    writeSet("hand.pbg", 2, 5, 5);
    // Only "hand" gets an edge file. The unshared rows list an .AAI only where it was written,
    // while the shared row names one for "bare" as well.
    writeEdges("hand.AAI", 2);
    writeSet("bare.pbg", 2, 5, 5);
    temp_.write("data/bare.txt", "<bgno>\n<base>\nbare\n<endo>\n");
    struct Case {
        const char* items;
        std::vector<std::string> art, shared;
    } cases[] = {
        {"<base>\nhand\n", {"art\\hand.PBG", "art\\hand.ACT", "art\\hand.AAI"}, {}},
        {"<file>\nbare.txt\n", {"art\\bare.PBG", "art\\bare.ACT", "data\\bare.txt"}, {}},
        {"<base>\nbare\n<shar>\n", {}, {"art\\bare.PBG", "art\\bare.ACT", "art\\bare.AAI"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        CNeedle needle('hand');
        readObject(needle, c.items);
        StringList art, shared;
        needle.CollectArtFiles(art);
        needle.CollectSharedFiles(shared);
        EXPECT_EQ(names(art), c.art);
        EXPECT_EQ(names(shared), c.shared);
    }
}

// Writes needles in both stream modes, reads them back and compares what the getters give.
TEST_F(NeedleTest, WrittenNeedleReadsBackEqual)
{
    writeSet("hand.pbg", 36, 9, 21);
    // The data file supplies a minimum angle and a pivot x, so the round trip also covers values
    // that did not come from the needle's own items.
    temp_.write("data/hand.txt", "<bgno>\n<mind>\n15\n<offx>\n3\n<endo>\n");
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        for (const char* items : {"<base>\nhand.pbg\n<maxd>\n270.25\n<shar>\n",
                 "<base>\nhand\n<file>\nhand.txt\n<offy>\n7\n<sizx>\n4\n<sizy>\n6\n", "<mind>\n-5\n"}) {
            SCOPED_TRACE(std::string(items) + " mode " + std::to_string(mode));
            CNeedle needle('hand');
            readObject(needle, items);
            const std::string written = writeObject(needle, mode);
            CNeedle back('hand');
            // The stream takes a pointer to plain char, hence the cast. It reads from the string's
            // own storage, so written has to outlive it.
            CMemoryStream in(const_cast<char*>(written.data()), static_cast<int32_t>(written.size()), 'pane', true,
                mode);
            back.ReadObject(in, true);
            EXPECT_STREQ(back.GetBaseName().getText(), needle.GetBaseName().getText());
            EXPECT_STREQ(back.GetFileName().getText(), needle.GetFileName().getText());
            EXPECT_EQ(back.GetFrameWidth(), needle.GetFrameWidth());
            EXPECT_EQ(back.GetFrameHeight(), needle.GetFrameHeight());
            EXPECT_EQ(back.GetPivotX(), needle.GetPivotX());
            EXPECT_EQ(back.GetPivotY(), needle.GetPivotY());
            EXPECT_EQ(back.GetMinimumAngle(), needle.GetMinimumAngle());
            EXPECT_EQ(back.GetMaximumAngle(), needle.GetMaximumAngle());
            EXPECT_EQ(back.IsShared(), needle.IsShared());
            EXPECT_EQ(back.GetFrameCount(), needle.GetFrameCount());
            // Writing the copy again must give the same bytes, which also covers anything written
            // that has no comparison above.
            EXPECT_EQ(writeObject(back, mode), written);
        }
    }
}

}  // namespace
