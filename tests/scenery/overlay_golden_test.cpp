// Roads, rivers and masts drawn by the globe and the software renderer into a
// 16-bit frame and compared with a golden image: generic flat terrain in
// distance fog, a road running north and a river across it, read from the
// half tile's road and river files through the overlay manager, and a
// lattice tower, a pole and a modelled mast with its flashing top light.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "globe/ground_tile.h"
#include "globe/image_db_fixtures.h"
#include "globe/tile_files.h"
#include "platform/crt_random.h"
#include "render/images/color_tables.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "render/scene_fixture.h"
#include "scenery/objects/antenna.h"
#include "scenery/objects/antenna_object.h"
#include "scenery/objects/model_services.h"
#include "scenery/overlays/road_overlay.h"
#include "scenery/polygons/whole_file.h"
#include "scenery/world_object_fakes.h"

namespace {

using globetest::PckBuilder;

// Half tile (301, 170), generic: no files of its own.
constexpr int kHalfX = 301, kHalfZ = 170;
constexpr int kFirstX = 32 * kHalfX, kFirstZ = 32 * kHalfZ;

// The top of a 120 ft box: the mast's light sits over it.
std::vector<int32_t> gMastList = {MRGL_MAGNIFY, 65536, MRGL_VLIST, 0, 4,
    -1280, 0, -1280, 1280, 0, 1280, -1280, 30720, -1280, 1280, 30720, 1280, MRGL_RETURN};

class Mast : public CAntennaObject {
public:
    Mast()
    {
        auto* model = new world_test::FakeModelManager;
        model->file = "mast.bin";
        mModelManager = model;
    }
};

class OverlayGolden : public scene::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        CGlobe::BuildLatitudeBands();
        gGlobeDrawState = SGlobeDrawState {};
        gGlobeHooks = SGlobeHooks {};
        gGlobeFrameHooks = SGlobeFrameHooks {};
        gTileFiles = STileFiles {};
        gDrawPolygonByKind = drawPolygonByKind;
        savedFactory = gModelPartFactory;
        gModelPartFactory.currentDisplayList = [](CModelManagerInterface&) { return gMastList.data(); };
        savedFrameTime = gRenderFrameTime;
        gRenderFrameTime = 0;
        // The masts' lights draw on the run-time random generator: the same
        // frame whatever ran before.
        platform::crtSrand(1);
        // The program joins the lat-lon origin to the renderer's vertices.
        savedSetVertex = gSetVertexHook;
        savedViewPosition = gSetViewPositionHook;
        gSetVertexHook = &setVertexAt;
        gSetViewPositionHook = &placeFrameEye;
        CGlobe::sDesiredMinPossibleVisibility = 500.0f;
        CGlobe::sDesiredMaxPossibleVisibility = 58080.0f;
        // One elevation pixel a ground tile, so that overlay cells are tiles.
        write("data/tileType.pck", PckBuilder(6, 6, 16384, 16384, 1).Build());
        write("data/alt.pck", PckBuilder(6, 6, 16384, 16384, 2).Build());
        write("data/gentiles.txt",
            "<bgno>\n<schm>\n<<1>><<2>><<3>>s<<4>>.raw\n<tile>\n<bgno>\n<pixl>\n0\n<txti>\n3\n<tilc>\n1\n"
            "<endo>\n<endo>\n");
        const uint8_t green[3] = {60, 150, 60}, olive[3] = {110, 130, 40};
        const uint8_t asphalt[3] = {70, 70, 74}, tar[3] = {90, 90, 94};
        const uint8_t water[3] = {40, 80, 170}, deep[3] = {50, 95, 190};
        const uint8_t red[3] = {255, 40, 30}, white[3] = {255, 255, 255};
        writeCheckerTexture("333s1.raw", 16, green, olive);
        writeCheckerTexture("tilegrn.raw", 64, green, green);
        writeCheckerTexture("runasph.raw", 8, asphalt, tar);
        writeCheckerTexture("rivertex.raw", 8, water, deep);
        writeCheckerTexture("REDANTN.RAW", 64, red, red);
        writeCheckerTexture("WHTANTN.RAW", 64, white, white);
        installOverlayManager();
        viewer = middleOf(kFirstX + 10, kFirstZ + 8, 250.0);
        writeOverlays();
        globe = std::make_unique<CGlobe>();
        gGlobe = globe.get();
        clearGlobeDisplayList();
    }
    void TearDown() override
    {
        gGlobe = nullptr;
        globe.reset();
        gAltitudeImageCache.SetDatabase(nullptr);
        gGlobeDrawState = SGlobeDrawState {};
        gGlobeHooks = SGlobeHooks {};
        gTileFiles = STileFiles {};
        gModelPartFactory = savedFactory;
        gRenderFrameTime = savedFrameTime;
        gSetVertexHook = savedSetVertex;
        gSetViewPositionHook = savedViewPosition;
        gLatLon->SetOrigin(SPosition());
        gModelEye = {0, 0, 0};
        SceneTest::TearDown();
    }

    void write(const std::string& name, const std::string& bytes)
    {
        render_test::writeFile(root_ / name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    static SPosition middleOf(int x, int z, double altitude)
    {
        SPosition a, b;
        CGlobe::GetGroundTileCornerFlat(a, x, z);
        CGlobe::GetGroundTileCornerFlat(b, x + 1, z + 1);
        return SPosition((a.latitude + b.latitude) / 2, (a.longitude.value() + b.longitude.value()) / 2, altitude);
    }
    // A rectangle between two corners, feet east and north of the viewer's
    // ground point, a foot above the ground.
    void addRectangle(CRoadPolygonSet& set, double west, double south, double east, double north) const
    {
        auto polygon = set.NewPolygon(&set);
        const double corners[4][2] = {{west, south}, {east, south}, {east, north}, {west, north}};
        SPosition ground = viewer;
        ground.altitude = 0.0;
        for (const auto& c : corners) {
            const SPosition at = ground.OffsetBy(SVector(c[0], 0.0, c[1]));
            polygon->AddVertex(SVector(at.longitude.value() / 3600.0, 1.0, at.latitude / 3600.0));
        }
        const SPosition middle = ground.OffsetBy(SVector((west + east) / 2, 0.0, (south + north) / 2));
        auto* road = static_cast<CRoadPolygon*>(polygon.get());
        road->tileX = CGlobe::GroundTileIndexX(middle);
        road->tileZ = CGlobe::GroundTileIndexZ(middle);
        set.AddPolygonUnchecked(*polygon);
    }
    void writeOverlays() const
    {
        CRoadPolygonSet roads;
        addRectangle(roads, -120.0, 200.0, -80.0, 4000.0);
        CRoadPolygonSet rivers;
        rivers.overlayType = kOverlayRivers;
        addRectangle(rivers, -2500.0, 1800.0, 2500.0, 2000.0);
        std::filesystem::create_directories(root_ / "roads");
        ASSERT_TRUE(writeObjectFile("roads", "301_170.rod", roads, STag('none'), false, kBinaryStream));
        ASSERT_TRUE(writeObjectFile("roads", "301_170.riv", rivers, STag('none'), false, kBinaryStream));
    }
    // The globe paged to the viewer, in a haze that fogs the distance.
    void view(int32_t pitch, double visibility)
    {
        setColorRGB(170, 180, 200);
        globe->SetViewerPosition(viewer);
        globe->SetFlags(CGlobe::kPageHalfTiles);
        globe->SetVisibility(visibility);
        gLatLon->SetOrigin(viewer);
        setGroundEye(viewer);
        buildViewMatrix(pitch, 0, 0);
    }
    SPosition at(double east, double north) const
    {
        SPosition ground = viewer;
        ground.altitude = 0.0;
        return ground.OffsetBy(SVector(east, 0.0, north));
    }

    std::unique_ptr<CGlobe> globe;
    SPosition viewer;
    SModelPartFactory savedFactory;
    int32_t savedFrameTime = 0;
    SetVertexHook savedSetVertex = nullptr;
    SetViewPositionHook savedViewPosition = nullptr;
};

TEST_F(OverlayGolden, RoadRiverAndMastsInFog)
{
    frame(16, 320, 240);
    view(800, 5000.0);
    ASSERT_TRUE(globe->IsHalfTileInMemory(kHalfX, kHalfZ));
    ASSERT_TRUE(globe->GetGroundTileByIndex(kFirstX + 10, kFirstZ + 8)->IsGeneric());
    ASSERT_NE(gOverlayManager, nullptr);
    globe->Draw();
    CAntenna tower;
    tower.SetPosition(at(500.0, 2600.0));
    tower.SetHeight(300.0f);
    CAntennaPole pole;
    pole.SetPosition(at(-500.0, 1400.0));
    pole.SetHeight(120.0f);
    Mast mast;
    mast.SetPosition(at(300.0, 900.0));
    for (CWorldObject* object : std::vector<CWorldObject*> {&tower, &pole, &mast}) object->Render();
    // A few pixels of the far horizon follow the frames the program drew
    // before; the road, the river and the masts do not.
    EXPECT_EQ(golden::compareWithGolden("../scenery/overlay_masts_fog_16", capture(), 0, 16), "");
}

} // namespace
