// World objects entering the globe's display list through the hooks the
// globe's owner installs.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/image_db_fixtures.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "scenery/objects/globe_display_hooks.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "support/temp_folder.h"

namespace {

class GlobeDisplayHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGlobe::BuildLatitudeBands();
        buildSinCosTables();
        // The draw state and the hooks are globals, so each test starts them from fresh values.
        gGlobeDrawState = SGlobeDrawState {};
        gGlobeHooks = SGlobeHooks {};
        // The files have to exist before the globe is constructed; "current" has already made the
        // temporary folder the working folder.
        folder.write("data/tileType.pck", globetest::PckBuilder(6, 6, 512, 512, 1).Build());
        folder.write("data/alt.pck", globetest::PckBuilder(6, 6, 512, 512, 2).Build());
        folder.write("data/gentiles.txt", "<bgno>\n<schm>\n<<1>><<2>><<3>>s<<4>>.raw\n<tile>\n<bgno>\n<pixl>\n0\n"
                                          "<txti>\n3\n<tilc>\n1\n<endo>\n<endo>\n");
        globe = std::make_unique<CGlobe>();
        // The call fills in the viewer's position and the next line raises it. Globe, local origin
        // and ground eye then all get this same position, so they agree on where the viewer is.
        CGlobe::GetGroundTileCornerFlat(viewer, 9648, 8210);
        viewer.altitude = 20000.0;
        globe->SetViewerPosition(viewer);
        globe->SetFlags(CGlobe::kPageHalfTiles);
        globe->SetVisibility(52800.0);
        gLatLon->SetOrigin(viewer);
        setGroundEye(viewer);
        buildViewMatrix(16384, 0, 0);  // straight down
        clearGlobeDisplayList();
        installGlobeDisplayHooks();
    }
    void TearDown() override
    {
        // The hooks go first, and gGlobe is cleared before the globe is destroyed, so neither is
        // left in place for a dead globe.
        removeGlobeDisplayHooks();
        gGlobe = nullptr;
        globe.reset();
        gAltitudeImageCache.SetDatabase(nullptr);
        clearGlobeDisplayList();
        gLatLon->SetOrigin(SPosition());
        gModelEye = {0, 0, 0};
    }

    // Order matters: "current" needs the folder's path, and reverse destruction leaves the folder
    // before deleting it.
    test_support::TempFolder folder;
    test_support::CurrentFolder current {folder.path()};
    std::unique_ptr<CGlobe> globe;
    SPosition viewer;
};

TEST_F(GlobeDisplayHooks, AVisibleWorldObjectIsEnteredIntoTheGlobesList)
{
    CWorldObject object;
    object.SetGestalt(kGestaltVisible);
    // Same latitude and longitude as the eye but at altitude 0, so the object lies straight
    // beneath a viewer looking down.
    SPosition below = viewer;
    below.altitude = 0.0;
    object.SetPosition(below);
    object.Draw();
    EXPECT_EQ(gGlobeDrawState.displayList.count, 0) << "no globe yet";

    // The fixture leaves gGlobe unset, so the first Draw entered nothing; the same call now adds
    // one entry.
    gGlobe = globe.get();
    object.Draw();
    ASSERT_EQ(gGlobeDrawState.displayList.count, 1);
    const SDisplayListItem& item = *gGlobeDrawState.displayList.order[0];
    EXPECT_EQ(item.context, static_cast<void*>(&object));
    EXPECT_EQ(item.kind, 0);
    EXPECT_TRUE(gWorldGlobeHooks.acceptsDisplayListEntry(below, 2560));
    // An offset of 200000 is well past the visibility of 52800 set in SetUp, so the same radius is
    // refused here.
    SPosition far = viewer.OffsetBy(SVector(0.0, 0.0, 200000.0));
    EXPECT_FALSE(gWorldGlobeHooks.acceptsDisplayListEntry(far, 2560));
}

}  // namespace
