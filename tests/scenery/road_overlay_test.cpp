// Road and river overlays: the half-tile files, the four quadrants of the
// overlay manager as the globe pages, and what a damaged file does.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/streams/tagged_stream.h"
#include "globe/globe_draw_state.h"
#include "scenery/overlays/road_overlay.h"
#include "scenery/polygons/whole_file.h"
#include "support/temp_folder.h"
#include "support/throwing_assertions.h"

namespace {

// Writes small road and river files into a temporary folder, loads them through COverlayManager
// and checks which quadrant holds which sets. writeSet() makes the files, LoadHalfTile() reads the
// .rod and .riv of one half tile into a quadrant's list, and types() reads that list back.
// Messages for the user go through gGlobeHooks.reportError, which the fixture redirects into
// gReports. That vector is global because the hook is a plain function pointer, so the lambda put
// there cannot capture anything.
std::vector<std::string> gReports;

class RoadOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory("roads");
        gReports.clear();
        // The old hook must be saved before it is replaced, as TearDown() puts it back for
        // whatever test runs next.
        savedReport = gGlobeHooks.reportError;
        gGlobeHooks.reportError = [](const char* message) { gReports.emplace_back(message); };
    }
    void TearDown() override { gGlobeHooks.reportError = savedReport; }

    // A set of polygons with the given corner counts, around (lon, lat).
    static void writeSet(const char* name, int32_t type, std::vector<int> corners)
    {
        CRoadPolygonSet set;
        set.overlayType = type;
        double lon = -122.0;
        for (int n : corners) {
            auto polygon = set.NewPolygon(&set);
            for (int i = 0; i < n; ++i) {
                // Corners are spread evenly over a circle of 0.01 degrees around the centre, x
                // being longitude, y height and z latitude. Centres are 0.1 apart, so neighbouring
                // polygons do not overlap.
                const double angle = 6.283185307179586 * i / n;
                polygon->AddVertex(SVector(lon + 0.01 * std::cos(angle), 12.0, 37.5 + 0.01 * std::sin(angle)));
            }
            static_cast<CRoadPolygon*>(polygon.get())->tileX = 7;
            static_cast<CRoadPolygon*>(polygon.get())->tileZ = 9;
            // Added unchecked so that a set can also hold polygons the loader has to refuse, such
            // as those of 17 corners.
            set.AddPolygonUnchecked(*polygon);
            lon += 0.1;
        }
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without the file.
        ASSERT_TRUE(writeObjectFile("roads", name, set, STag('none'), false, kBinaryStream));
    }
    static std::vector<int32_t> types(const CRoadPolygonSetList* list)
    {
        std::vector<int32_t> out;
        // A missing list and an empty one both give an empty vector; tests that must tell them
        // apart look at GetList() itself.
        if (!list) return out;
        CRoadPolygonSetIter walk(*list);
        while (CRoadPolygonSet* set = walk.next()) out.push_back(set->overlayType);
        return out;
    }

    test_support::TempFolder folder;
    test_support::CurrentFolder inside{folder.path()};
    test_support::ThrowingAssertions assertions;
    void (*savedReport)(const char*) = nullptr;
};

TEST_F(RoadOverlayTest, HalfTileFilesLoadIntoTheirQuadrant)
{
    writeSet("100_200.rod", kOverlayRoads, {4, 5});
    // The river file says roads: the file's kind decides.
    writeSet("100_200.riv", kOverlayRoads, {3});
    writeSet("101_200.riv", kOverlayRoads, {6});
    folder.write("roads/102_200.rod", "");  // empty: left out

    COverlayManager manager;
    // The first two numbers name the files, padded to three digits (10, 20 gives 010_020), and the
    // last two choose the quadrant. Roads come before rivers in the list.
    manager.LoadHalfTile(100, 200, 0, 0);
    manager.LoadHalfTile(101, 200, 1, 0);
    manager.LoadHalfTile(102, 200, 0, 1);
    EXPECT_EQ(types(manager.GetList(0, 0)), (std::vector<int32_t> {kOverlayRoads, kOverlayRivers}));
    EXPECT_EQ(types(manager.GetList(1, 0)), (std::vector<int32_t> {kOverlayRivers}));
    // An empty file still leaves the quadrant with a list, of no sets, and without a report. A
    // quadrant never loaded has no list at all.
    ASSERT_NE(manager.GetList(0, 1), nullptr);
    EXPECT_EQ(manager.GetList(0, 1)->count(), 0);
    EXPECT_EQ(manager.GetList(1, 1), nullptr);

    const CRoadPolygonSet* roads = manager.GetList(0, 0)->first();
    ASSERT_EQ(roads->GetPolygonCount(), 2);
    const auto* first = static_cast<const CRoadPolygon*>(roads->GetPolygon(0));
    EXPECT_EQ(first->tileX, 7);
    EXPECT_EQ(first->tileZ, 9);
    EXPECT_EQ(first->GetVertexCount(), 4);
    EXPECT_NEAR(first->GetVertex(0)->y, 12.0, 1e-9);
    EXPECT_DOUBLE_EQ(roads->GetTolerance(), 1.0 / 36000000.0);
    EXPECT_TRUE(gReports.empty());

    // Paging: onto itself nothing changes; a move leaves the source empty.
    const CRoadPolygonSetList* list = manager.GetList(1, 0);
    manager.MoveQuadrant(1, 0, 1, 0);
    EXPECT_EQ(manager.GetList(1, 0), list);
    // The destination comes first, then the source. Comparing pointers shows that the list itself
    // changes place and is not copied.
    manager.MoveQuadrant(1, 1, 1, 0);
    EXPECT_EQ(manager.GetList(1, 1), list);
    EXPECT_EQ(manager.GetList(1, 0), nullptr);
    manager.FreeQuadrant(0, 0);
    EXPECT_EQ(manager.GetList(0, 0), nullptr);
    // Freeing a quadrant that is already empty must do nothing.
    manager.FreeQuadrant(0, 0);
    // The destructor frees what is left (ASan reports a leak otherwise).
}

TEST_F(RoadOverlayTest, UndrawablePolygonsAndDamagedFilesAreLeftOutAndReported)
{
    // 16 corners is the largest count kept: of 4, 17, 16 and 17 the first and third stay. The two
    // left out share one report for the file.
    writeSet("010_020.rod", kOverlayRoads, {4, 17, 16, 17});
    COverlayManager manager;
    manager.LoadHalfTile(10, 20, 0, 0);
    ASSERT_EQ(manager.GetList(0, 0)->count(), 1);
    EXPECT_EQ(manager.GetList(0, 0)->first()->GetPolygonCount(), 2);
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0], "roads\\010_020.rod: 2 polygons of more than 16 or fewer than 3 corners left out");

    // A cut file is reported; the river of the same half tile still loads.
    writeSet("011_020.rod", kOverlayRoads, {4, 5});
    writeSet("011_020.riv", kOverlayRivers, {4});
    const std::string whole = folder.read("roads/011_020.rod");
    // Half of a valid file starts correctly and then ends too soon, so the failure comes in the
    // middle of reading.
    folder.write("roads/011_020.rod", whole.substr(0, whole.size() / 2));
    gReports.clear();
    // Goes to another quadrant because (0, 0) still holds the list loaded above.
    manager.LoadHalfTile(11, 20, 1, 0);
    EXPECT_EQ(types(manager.GetList(1, 0)), (std::vector<int32_t> {kOverlayRivers}));
    ASSERT_EQ(gReports.size(), 1u);
    // rfind with position 0 tests only the start of the message; the cause that follows is not
    // fixed here.
    EXPECT_EQ(gReports[0].rfind("roads\\011_020.rod not loaded: ", 0), 0u) << gReports[0];

    // A quadrant still holding a list is not loaded over.
    EXPECT_ANY_THROW(manager.LoadHalfTile(12, 20, 0, 0));
}

TEST_F(RoadOverlayTest, ProgramHooksDriveTheManager)
{
    writeSet("005_006.rod", kOverlayRoads, {4});
    // The whole table is saved because installOverlayManager() fills in several hooks, while
    // TearDown() restores only reportError.
    const SGlobeHooks saved = gGlobeHooks;
    installOverlayManager();
    // Set again after the install, so that reports go to gReports whatever the install put there.
    gGlobeHooks.reportError = [](const char* message) { gReports.emplace_back(message); };
    gGlobeHooks.overlayCreate();
    ASSERT_NE(gOverlayManager, nullptr);
    gGlobeHooks.overlayLoadQuadrant(5, 6, 0, 1);
    // The globe names the source first.
    gGlobeHooks.overlayMoveQuadrant(0, 1, 1, 1);
    EXPECT_EQ(gOverlayManager->GetList(0, 1), nullptr);
    ASSERT_NE(gOverlayManager->GetList(1, 1), nullptr);
    EXPECT_EQ(gOverlayManager->GetList(1, 1)->count(), 1);
    gGlobeHooks.overlayFreeQuadrant(1, 1);
    EXPECT_EQ(gOverlayManager->GetList(1, 1), nullptr);
    std::vector<std::string> art;
    gGlobeHooks.overlayArtFiles(art);
    EXPECT_EQ(art, (std::vector<std::string> {"rivertex.raw"}));
    gGlobeHooks.overlayDestroy();
    EXPECT_EQ(gOverlayManager, nullptr);
    gGlobeHooks = saved;
}

}  // namespace
