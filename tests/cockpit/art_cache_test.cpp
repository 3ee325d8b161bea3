// The gauge art caches: shared by name without regard to case, a missing
// file cached empty and not tried again, needles by identifier; and the two
// managers as the situation's services.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cockpit/cockpit_install.h"
#include "cockpit/art/needle.h"
#include "cockpit/art/needle_manager.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit_art_fixture.h"
#include "render/images/packed_bitmap.h"
#include "scenery/cameras/cockpit_camera.h"
#include "render/images/packed_bitmap_set.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/windows/window_classes.h"
#include "support/restored_value.h"

using cockpit_test::CockpitArtTest;

namespace {

// Adds single-picture files to the sets the base fixture can write. The tests tell a new load from
// a cached answer by comparing pointers, cache counts and the number of reports.
class ArtCacheTest : public CockpitArtTest {
protected:
    void writeBitmap(const std::string& name, int32_t width, int32_t height) const
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 7);
        CPackedBitmap bitmap;
        // Goes through CPackedBitmap's own load and write, so the file is in the format that the
        // class reads back.
        bitmap.load(pixels.data(), width, height, 0, 0);
        std::FILE* file = std::fopen(temp_.file("art/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        bitmap.write(file);
        std::fclose(file);
    }
};

TEST_F(ArtCacheTest, NamesMatchWithoutRegardToCase)
{
    writeSet("needle.pbg", 3, 4, 5);
    writeBitmap("face.pbm", 6, 2);
    CPackedBitmapSet* set = gPackedBitmapManager->GetBitmapSet("needle.pbg");
    ASSERT_EQ(set->numBitmaps(), 3);
    // The pointer must be the same for each spelling, and the count of 1 below shows that no
    // spelling added an entry of its own.
    for (const char* name : {"NEEDLE.PBG", "Needle.Pbg", "needle.pbg"})
        EXPECT_EQ(gPackedBitmapManager->GetBitmapSet(name), set) << name;
    EXPECT_EQ(gPackedBitmapManager->GetBitmapSetCount(), 1);

    // Asked first in capitals although the file was written in lower case, so the first load must
    // find it regardless of case, not only the later lookup.
    CPackedBitmap* bitmap = gPackedBitmapManager->GetBitmap("FACE.PBM");
    ASSERT_FALSE(bitmap->isEmpty());
    EXPECT_EQ(bitmap->width(), 6);
    EXPECT_EQ(gPackedBitmapManager->GetBitmap("face.pbm"), bitmap);
    // A set and a bitmap are cached apart, even of one name.
    EXPECT_EQ(gPackedBitmapManager->GetBitmapCount(), 1);
    EXPECT_TRUE(reports_.empty());
}

// A missing file gives an empty object, not null, so gauges can use the result without a check.
// Each failed load makes one report, and that makes the reports a count of attempts: two for the
// two names, and still two after both are asked for again.
TEST_F(ArtCacheTest, MissingFileIsTriedOnceAndStaysEmpty)
{
    CPackedBitmapSet* set = gPackedBitmapManager->GetBitmapSet("gone.pbg");
    CPackedBitmap* bitmap = gPackedBitmapManager->GetBitmap("gone.pbm");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(set->isEmpty());
    EXPECT_TRUE(bitmap->isEmpty());
    EXPECT_EQ(reports_.size(), 2u);
    // The files appear now; the cache does not look again.
    writeSet("gone.pbg", 2, 4, 4);
    writeBitmap("gone.pbm", 4, 4);
    // Asked for in capitals this time, so the remembered failure is found without regard to case
    // too.
    EXPECT_EQ(gPackedBitmapManager->GetBitmapSet("GONE.PBG"), set);
    EXPECT_EQ(gPackedBitmapManager->GetBitmap("GONE.PBM"), bitmap);
    EXPECT_TRUE(set->isEmpty());
    EXPECT_TRUE(bitmap->isEmpty());
    EXPECT_EQ(reports_.size(), 2u);
}

TEST_F(ArtCacheTest, CorruptFileIsCachedEmpty)
{
    // The length 8 is needed because the literal holds zero bytes; without it the string would end
    // after the fifth byte. The file has the start of a set and no frames behind it.
    temp_.write("art/torn.pbg", std::string("PBG\x1a\x05\x00\x00\x00", 8));
    CPackedBitmapSet* set = gPackedBitmapManager->GetBitmapSet("torn.pbg");
    EXPECT_TRUE(set->isEmpty());
    // Nothing half loaded is kept: the set has no bitmaps at all, and the failure is reported
    // once, like that of a missing file.
    EXPECT_EQ(set->numBitmaps(), 0);
    EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(ArtCacheTest, LongNamesAreCachedWhole)
{
    // Longer than a bitmap keeps of its name: two such names stay apart,
    // and one asked again is not loaded again.
    const std::string first = "a_rather_long_needle_name_1.pbg";
    // The names differ only in the 27th of their 31 characters, so a key cut off before that would
    // merge them. The sets have 2 and 3 frames so that a mix-up would show in the counts as well
    // as in the pointers.
    const std::string second = "a_rather_long_needle_name_2.pbg";
    writeSet(first, 2, 4, 4);
    writeSet(second, 3, 4, 4);
    CPackedBitmapSet* one = gPackedBitmapManager->GetBitmapSet(first.c_str());
    CPackedBitmapSet* two = gPackedBitmapManager->GetBitmapSet(second.c_str());
    EXPECT_NE(one, two);
    EXPECT_EQ(one->numBitmaps(), 2);
    EXPECT_EQ(two->numBitmaps(), 3);
    EXPECT_EQ(gPackedBitmapManager->GetBitmapSet(first.c_str()), one);
    EXPECT_EQ(gPackedBitmapManager->GetBitmapSetCount(), 2);
}

// CreateNeedle adds a new needle even when the identifier is taken, and FindNeedle then gives the
// oldest one. A search that finds nothing returns null and creates nothing, unlike the bitmap
// cache: the count is 3 after three creations and one failed search.
TEST_F(ArtCacheTest, NeedlesAreFoundByIdentifierFirstCreatedFirst)
{
    EXPECT_EQ(gNeedleManager->FindNeedle('hand'), nullptr);
    CNeedle* first = gNeedleManager->CreateNeedle('hand');
    CNeedle* other = gNeedleManager->CreateNeedle('mins');
    CNeedle* second = gNeedleManager->CreateNeedle('hand');
    EXPECT_NE(first, second);
    EXPECT_EQ(gNeedleManager->GetNeedleCount(), 3);
    EXPECT_EQ(gNeedleManager->FindNeedle('hand'), first);
    EXPECT_EQ(gNeedleManager->FindNeedle('mins'), other);
    EXPECT_EQ(gNeedleManager->FindNeedle('hans'), nullptr);
    EXPECT_EQ(first->GetId(), STag('hand'));
}

TEST_F(ArtCacheTest, ManagersClearOnlyTheirOwnGlobal)
{
    {
        // The inner block destroys both managers before the checks. Neither was published, so
        // their destructors must leave the globals as they are.
        CNeedleManager elsewhere;
        CPackedBitmapManager elsewhereBitmaps;
    }
    // Other managers leave the published ones alone.
    EXPECT_NE(gNeedleManager, nullptr);
    EXPECT_NE(gPackedBitmapManager, nullptr);
    auto* needles = new CNeedleManager;
    auto* bitmaps = new CPackedBitmapManager;
    // The fixture's managers are saved before the globals are overwritten and come back when the
    // test ends. Without this, the deletes below would leave null behind for whatever the fixture
    // does next.
    test_support::RestoredValue<CNeedleManager*> savedNeedles(gNeedleManager);
    test_support::RestoredValue<CPackedBitmapManager*> savedBitmaps(gPackedBitmapManager);
    gNeedleManager = needles;
    gPackedBitmapManager = bitmaps;
    // Deleting the manager that the global points to must set that global to null, so no one is
    // left with a dangling pointer.
    delete needles;
    delete bitmaps;
    EXPECT_EQ(gNeedleManager, nullptr);
    EXPECT_EQ(gPackedBitmapManager, nullptr);
}

// Runs on the real installation of the cockpit's services instead of the art fixture's managers.
// As installCockpit writes to many globals, each one it touches is saved first and put back after
// the test.
class ArtServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = gSituationServiceHooks;
        // Cleared before installCockpit, so the services found in the test come from that call and
        // not from hooks set earlier in the process.
        gSituationServiceHooks = SSituationServiceHooks();
        // The setter hands back the former function, so one call both saves and clears it.
        previousSets_ = setClickAreaBitmapSets(nullptr);
        installCockpit();
    }
    void TearDown() override
    {
        gSituationServiceHooks = previous_;
        setClickAreaBitmapSets(previousSets_);
    }

    SSituationServiceHooks previous_;
    ClickAreaBitmapSets previousSets_ = nullptr;
    // These members are constructed before SetUp runs, so they hold the values from before
    // installCockpit, and their destructors put them back after TearDown.
    test_support::RestoredValue<CSituation*> situation_{gSituation};
    // What else installCockpit sets.
    test_support::RestoredValue<SVehicleEquipmentHooks> equipment_{gVehicleEquipmentHooks};
    test_support::RestoredValue<SCockpitManagerHooks> cameraHooks_{gCockpitManagerHooks};
    test_support::RestoredValue<SSituationHooks> situationHooks_{gSituationHooks};
    test_support::RestoredValue<SWindowClassHooks> windowClasses_{gWindowClassHooks};
    test_support::RestoredValue<CNeedleManager*> needles_{gNeedleManager};
    test_support::RestoredValue<CPackedBitmapManager*> bitmaps_{gPackedBitmapManager};
    test_support::TempFolder folder_;
    // Declared after folder_ because it needs its path. Members are destroyed in reverse order, so
    // the former working folder returns before the temporary one goes.
    test_support::CurrentFolder inside_{folder_.path()};
};

TEST_F(ArtServiceTest, CachesLiveWhileASituationRuns)
{
    // Set to null first, so the pointers checked below can only come from the situation's
    // construction.
    gNeedleManager = nullptr;
    gPackedBitmapManager = nullptr;
    {
        CSituation situation;
        gSituation = &situation;
        ASSERT_NE(gNeedleManager, nullptr);
        ASSERT_NE(gPackedBitmapManager, nullptr);
        EXPECT_EQ(situation.GetService(ESituationService::kNeedleManager), gNeedleManager);
        EXPECT_EQ(situation.GetService(ESituationService::kBitmapManager), gPackedBitmapManager);
        // Click areas take their pictures from the situation's cache.
        CClickArea area;
        area.SetBitmap("knob.pbg");
        // No knob.pbg exists in the new folder, so the set is an empty one, but it is still a
        // cached object. The same pointer for the name in capitals shows that the area asked this
        // very cache.
        EXPECT_EQ(area.GetBitmapSet(), gPackedBitmapManager->GetBitmapSet("KNOB.PBG"));
        EXPECT_NE(area.GetBitmapSet(), nullptr);
    }
    // The situation has been destroyed at the end of the block, and its managers with it, which
    // cleared both globals.
    EXPECT_EQ(gNeedleManager, nullptr);
    EXPECT_EQ(gPackedBitmapManager, nullptr);
    // Without a situation an area has no picture.
    CClickArea area;
    area.SetBitmap("knob.pbg");
    // Null here, not an empty set: with no manager there is no cache to keep one.
    EXPECT_EQ(area.GetBitmapSet(), nullptr);
}

}  // namespace
