// World objects: flag words, items by stream kind, clones, file lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "scenery/objects/world_object.h"
#include "sim/sim_stream.h"
#include "support/temp_folder.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;

// Copies the texts out, up to the null that ends the walk, so that a whole list can be compared,
// and printed on failure, as one vector.
std::vector<std::string> texts(const StringList& list)
{
    std::vector<std::string> out;
    StringIter walk(list);
    while (VRKStr* text = walk.next()) out.emplace_back(text->getText());
    return out;
}

// Only differences between serial numbers are checked, because their absolute value depends on how
// many objects were made earlier in the same process. Peeking gives the number after the second
// object's.
TEST(WorldObject, FreshObjectHasDefaultsAndTheNextSerialNumber)
{
    CWorldObject first;
    CWorldObject second;
    EXPECT_EQ(second.GetSerialNumber(), first.GetSerialNumber() + 1);
    EXPECT_EQ(second.GetDetailLevel(), 1);
    EXPECT_EQ(second.GetGestalt(), 0u);
    EXPECT_EQ(second.GetStateFlags(), 0u);
    EXPECT_EQ(second.GetType(), 'wobj');
    EXPECT_EQ(CWorldObject::PeekNextSerialNumber(), second.GetSerialNumber() + 1);
}

// Runs each operation from a known word and checks both the word left behind and the returned
// value, since the two follow different rules for each operation.
TEST(WorldObject, FlagOperations)
{
    enum Op { kSet, kToggle, kClear, kState };
    struct Case {
        Op op;
        uint32_t before;
        uint32_t mask;
        uint32_t after;
        uint32_t result;
    };
    // Clear is all or nothing: 0x100 holds only part of 0x300 and stays, while 0x301 loses both
    // bits and leaves 0x001. Toggle flips the masked bits either way, 0x1 to 0x2 and 0x4 to 0x7,
    // but returns 1 only when all of them were clear before. Set returns the masked bits, not the
    // whole word: 0x80000000 out of 0x80000001.
    const Case cases[] = {
        {kClear, 0x100, 0x300, 0x100, 0x100},  // not all set: unchanged
        {kClear, 0x301, 0x300, 0x001, 0x001},
        {kToggle, 0x1, 0x3, 0x2, 0},  // not all clear before
        {kToggle, 0x4, 0x3, 0x7, 1},
        {kSet, 0x1, 0x80000000, 0x80000001, 0x80000000},
        {kState, 0x3, 0, 0, 0},  // 0 clears the whole word
        {kState, 0x1, 0x2, 0x3, 0x2},
    };
    for (const Case& c : cases) {
        CWorldObject object;
        if (c.op == kState) {
            // Setting state flags adds to the word, so 0 is passed first to empty it before the
            // starting bits go in.
            object.SetStateFlags(0);
            object.SetStateFlags(c.before);
            EXPECT_EQ(object.SetStateFlags(c.mask), c.result);
            EXPECT_EQ(object.GetStateFlags(), c.after);
            continue;
        }
        object.SetGestalt(c.before);
        uint32_t result = 0;
        if (c.op == kSet) result = object.SetGestalt(c.mask);
        if (c.op == kToggle) result = static_cast<uint32_t>(object.ToggleGestalt(c.mask));
        if (c.op == kClear) result = object.ClearGestalt(c.mask);
        EXPECT_EQ(object.GetGestalt(), c.after) << c.op << " " << c.before << " " << c.mask;
        EXPECT_EQ(result, c.result) << c.op << " " << c.before << " " << c.mask;
    }
    CWorldObject object;
    object.SetGestalt(0x104);
    // The test returns the matching bits rather than a plain yes or no: 0x104 and 0x6 share only
    // 0x4.
    EXPECT_EQ(object.TestGestalt(0x6), 0x4u);
    // The scenery bit follows the file index: a non-zero index sets it and 0 takes it away again.
    object.SetSceneryFileIndex(3);
    EXPECT_TRUE(object.TestGestalt(kGestaltScenery));
    EXPECT_TRUE(object.IsSceneryOrTraffic());
    object.SetSceneryFileIndex(0);
    EXPECT_FALSE(object.TestGestalt(kGestaltScenery));
}

TEST(WorldObject, PositionItemsRead)
{
    struct Case {
        const char* item;
        double longitude;
    };
    // Angles are in arc seconds. A <wpos> longitude is shifted by half a circle, 648000: 10
    // becomes 648010, and 700000 becomes 1348000, which loses a full circle of 1296000 and ends at
    // 52000. A <posi> longitude is taken as it stands.
    const Case cases[] = {
        {"<posi>\n1.000000,10.000000,5.000000,0\n", 10.0},
        {"<wpos>\n1.000000,10.000000,5.000000,0\n", 648010.0},
        {"<wpos>\n1.000000,700000.000000,5.000000,0\n", 52000.0},  // kept within one circle
    };
    for (const Case& c : cases) {
        CWorldObject object;
        readObject(object, std::string("<bgno>\n") + c.item + "<endo>\n", 'levl');
        EXPECT_DOUBLE_EQ(object.GetPosition().longitude.value(), c.longitude) << c.item;
        EXPECT_DOUBLE_EQ(object.GetPosition().latitude, 1.0);
        EXPECT_DOUBLE_EQ(object.GetPosition().altitude, 5.0);
    }
}

TEST(WorldObject, ItemsAreWrittenOnlyIntoSituationStreams)
{
    CWorldObject object;
    object.SetGestalt(0x801);
    object.SetDetailLevel(3);
    object.SetPosition(SPosition(3600.0 * 45.5, 3600.0 * 200.25, 1234.5));
    // These kinds still get the <bgno> frame, so an object without items remains a complete object
    // in the stream.
    for (uint32_t kind : {uint32_t('sveh'), uint32_t('none'), uint32_t('hist')}) {
        const std::string text = writeObject(object, kind);
        EXPECT_EQ(text.find("<geop>"), std::string::npos);
        EXPECT_EQ(text.find("<type>"), std::string::npos);
        EXPECT_EQ(text.find("<flag>"), std::string::npos);
        EXPECT_EQ(text.find("<detl>"), std::string::npos);
        EXPECT_NE(text.find("<bgno>"), std::string::npos);
    }
    const std::string text = writeObject(object, 'levl');
    const size_t geop = text.find("<geop> ---- geo position lat lon elev ----");
    const size_t type = text.find("<type> ---- object type ----");
    const size_t flag = text.find("<flag> ---- gestalt flags ----");
    const size_t detl = text.find("<detl> ---- detail level ----");
    // Only the last item needs this check. A missing <detl> would give npos, the largest size_t,
    // and pass the comparison below, whereas any earlier item that is missing makes its own
    // comparison fail.
    ASSERT_NE(detl, std::string::npos) << text;
    EXPECT_LT(geop, type);
    EXPECT_LT(type, flag);
    EXPECT_LT(flag, detl);

    // Takes the object through a write and a read in each stream mode. Latitude and longitude are
    // compared as formatted text, so a rounding difference too small to show there is accepted;
    // altitude must match exactly.
    for (int32_t mode : sim_test::kModes) {
        CWorldObject copy;
        readObject(copy, writeObject(object, 'levl', mode), 'levl', mode);
        VRKStr a;
        VRKStr b;
        object.GetPosition().FormatLatitude(a, false);
        copy.GetPosition().FormatLatitude(b, false);
        EXPECT_EQ(std::string(a.getText()), b.getText());
        object.GetPosition().FormatLongitude(a, false);
        copy.GetPosition().FormatLongitude(b, false);
        EXPECT_EQ(std::string(a.getText()), b.getText());
        EXPECT_DOUBLE_EQ(copy.GetPosition().altitude, 1234.5);
        EXPECT_EQ(copy.GetPosition().flag, 1);
        EXPECT_EQ(copy.GetGestalt(), 0x801u);
        EXPECT_EQ(copy.GetDetailLevel(), 3);
        EXPECT_EQ(copy.GetType(), 'wobj');
    }
}

// Fuzz finding: a latitude text far past any real latitude was formatted
// through an int conversion that overflowed when the object was written.
TEST(WorldObject, AbsurdPositionsAreWrittenWithoutOverflow)
{
    // The values reach the writer from both the <geop> and the <posi> reader: too large, too far
    // below zero, and not a number. The written digits are not checked, only that writing finishes
    // and still produces the item.
    const char* const inputs[] = {
        "<bgno>\n<geop>\n45 30'1666666666666666666666666666666666666666666666666666\n10 0 0\n0\n<endo>\n",
        "<bgno>\n<posi>\n1e30,1,2,0\n<endo>\n",
        "<bgno>\n<posi>\n-1e30,1,2,0\n<endo>\n",
        "<bgno>\n<posi>\nnan,1,2,0\n<endo>\n",
    };
    for (const char* input : inputs) {
        CWorldObject object;
        readObject(object, input, 'levl');
        const std::string text = writeObject(object, 'levl');
        EXPECT_NE(text.find("<geop>"), std::string::npos) << input;
    }
}

TEST(WorldObject, CloneKeepsWordsAndPositionButNotSerialOrDetail)
{
    CWorldObject object;
    object.SetGestalt(0x1234);
    object.SetStateFlags(0x3);
    object.SetDetailLevel(4);
    object.SetSceneryFileIndex(2);
    object.SetTrafficFlag(1);
    object.SetPosition(SPosition(10.0, 20.0, 30.0, 7));
    object.RequestRemoval();
    CWorldObject* copy = object.Clone();
    EXPECT_GT(copy->GetSerialNumber(), object.GetSerialNumber());
    // Setting the scenery index also changes the gestalt word, so the copy is compared with the
    // source's present word and not with 0x1234.
    EXPECT_EQ(copy->GetGestalt(), object.GetGestalt());
    EXPECT_EQ(copy->GetStateFlags(), 0x3u);
    // Detail level and scenery index start afresh in the copy, 4 becoming 1 and 2 becoming 0,
    // while the traffic flag and the pending removal are carried over.
    EXPECT_EQ(copy->GetDetailLevel(), 1);
    EXPECT_EQ(copy->GetSceneryFileIndex(), 0);
    EXPECT_EQ(copy->GetTrafficFlag(), 1);
    EXPECT_TRUE(copy->IsRemovePending());
    EXPECT_EQ(copy->GetPosition(), object.GetPosition());
    EXPECT_EQ(copy->GetPosition().flag, 7);
    // The caller owns what Clone returns.
    delete copy;
}

TEST(WorldObject, FileListsTakeCompanionsThatOpen)
{
    test_support::TempFolder folder;
    folder.write("art/plane.ACT", "x");
    folder.write("sound/engine.VOL", "x");
    // The list functions look for companions by relative name, so the temporary folder has to be
    // the current one before they are called.
    test_support::CurrentFolder inside(folder.path());
    StringList files;
    addArtFiles("plane.raw", files);
    // The named file is listed first although plane.raw was never created; only the companion has
    // to exist.
    EXPECT_EQ(texts(files), (std::vector<std::string>{"art\\plane.raw", "art\\plane.ACT"}));
    StringList sounds;
    addSoundFiles("engine.wav", sounds);
    // Adds to the list already holding the sounds, which shows that entries are appended and
    // earlier ones kept.
    addModelFile("tower.bin", sounds);
    EXPECT_EQ(texts(sounds), (std::vector<std::string>{"sound\\engine.wav", "sound\\engine.VOL", "models\\tower.bin"}));
}

} // namespace
