// The reflection pass and the projected model shadow on a headless 32-bit
// frame: the light they need, the vertex limit, shared corners, the
// reflection straight along the line of sight and grazing light.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "foundation/errors/app_hooks.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/scene_fixture.h"
#include "shell/startup/settings.h"
#include "sky/effects/environment_map.h"
#include "sky/shadows/shadow_projector.h"

namespace {

// Kept in a global because fixedAmbient is installed as a plain function; a test changes the light
// by assigning here between passes.
double gAmbient = 0.5;
double fixedAmbient() { return gAmbient; }

using Points = std::vector<std::array<int32_t, 3>>;

// A square of four corners 4 ft across facing the eye (which looks along +z),
// at depth z; `extra` more vertices are listed after them.
scene::CStream squareModel(int extra, int32_t z = 0)
{
    // At 256 units to the foot, corners 512 either side of the centre span 4 ft. The extra
    // vertices lengthen the vertex list without being used by a facet, so the vertex limit can be
    // tested with a single facet.
    Points p = {{-512, -512, z}, {512, -512, z}, {512, 512, z}, {-512, 512, z}};
    for (int i = 0; i < extra; ++i) p.push_back({0, 0, z});
    Points n(p.size(), {0, 0, -65535});
    scene::CStream s;
    s.magnify(65536).points(0, p).normals(0, n);
    s.texturedFacet(14, {{{0, 0, 0}, {3, 0, 255 << 16}, {2, 255 << 16, 255 << 16}, {1, 255 << 16, 0}}}, p);
    return s;
}

class ReflectionTest : public scene::SceneTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the globals changed here are put
        // back while the scene still exists.
        SceneTest::SetUp();
        frame(32, 160, 120);
        const uint8_t a[3] = {200, 200, 255}, b[3] = {40, 40, 90};
        writeCheckerTexture("dnoise.raw", 8, a, b);
        writeCheckerTexture("shadow.raw", 8, b, b);
        lookFrom(0, 0, -2560);
        mSavedAmbient = gEnvironmentAmbient;
        gEnvironmentAmbient = &fixedAmbient;
        gAmbient = 0.5;
        mSavedSetting = environmentMap;
        environmentMap = 1;
        mSavedLatLon = gLatLon;
        mSavedViewHook = gSetViewPositionHook;
        gSetViewPositionHook = nullptr;
        // mOrigin is a member of the fixture, so TearDown has to restore the old pointer before
        // the fixture is destroyed.
        gLatLon = &mOrigin;
    }
    void TearDown() override
    {
        gEnvironmentAmbient = mSavedAmbient;
        environmentMap = mSavedSetting;
        gLatLon = mSavedLatLon;
        gSetViewPositionHook = mSavedViewHook;
        SceneTest::TearDown();
    }
    // Ends the stream itself, so a model may be passed once only; tests that need several passes
    // build a new model for each.
    void drawAndReflect(scene::CStream& model)
    {
        model.end();
        drawMrgl(model.words.data());
        EnvironmentMapModel(model.words.data());
    }

    EnvironmentAmbientSource mSavedAmbient = nullptr;
    int32_t mSavedSetting = 0;
    CLatLonOrigin mOrigin;
    CLatLonOrigin* mSavedLatLon = nullptr;
    SetViewPositionHook mSavedViewHook = nullptr;
};

TEST_F(ReflectionTest, NothingIsReflectedBelowAQuarterOfFullLight)
{
    struct Case {
        double ambient;
        int facets;
    };
    // The limit belongs to the lit side: 0.24 gives no facet, while exactly 0.25 gives one.
    for (const Case& c : {Case{0.24, 0}, Case{0.25, 1}, Case{1.0, 1}}) {
        gAmbient = c.ambient;
        auto model = squareModel(0);
        drawAndReflect(model);
        EXPECT_EQ(lastEnvironmentMapCounts().facets, c.facets) << c.ambient;
    }
    // gAmbient is still 1.0 from the last case, so it is the setting alone that stops the
    // reflection here.
    environmentMap = 0;
    auto model = squareModel(0);
    drawAndReflect(model);
    EXPECT_EQ(lastEnvironmentMapCounts().facets, 0);
}

int gReports = 0;

TEST_F(ReflectionTest, AModelOfMoreThan3096VerticesIsRefusedOnceARun)
{
    gReports = 0;
    setWinExceptionReportHook([](VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "Can't environment map model!");
        ++gReports;
    });
    // Four corners plus kMaxMappedVertices - 4 extras make exactly the limit, which is still
    // accepted.
    auto fits = squareModel(kMaxMappedVertices - 4);
    drawAndReflect(fits);
    EXPECT_EQ(lastEnvironmentMapCounts().facets, 1);
    // One vertex over the limit, three times. Every pass must leave the facet count at 0, yet the
    // hook may be called only for the first.
    for (int frame = 0; frame < 3; ++frame) {
        auto tooMany = squareModel(kMaxMappedVertices - 3);
        drawAndReflect(tooMany);
        EXPECT_EQ(lastEnvironmentMapCounts().facets, 0);
    }
    // The hook is removed before the final check so that later tests do not report into gReports.
    setWinExceptionReportHook(nullptr);
    EXPECT_EQ(gReports, 1);
}

TEST_F(ReflectionTest, ASharedCornerIsComputedOncePerPass)
{
    // Two facets side by side share vertices 1 and 2. They name eight corners in all but only six
    // different vertices, so a count of 6 shows that the shared ones were not computed again.
    Points p = {{-512, -512, 0}, {0, -512, 0}, {0, 512, 0}, {-512, 512, 0}, {512, -512, 0}, {512, 512, 0}};
    Points n(p.size(), {0, 0, -65535});
    scene::CStream model;
    model.magnify(65536).points(0, p).normals(0, n);
    model.texturedFacet(14, {{{0, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0}}}, p);
    model.texturedFacet(14, {{{1, 0, 0}, {2, 0, 0}, {5, 0, 0}, {4, 0, 0}}}, p);
    drawAndReflect(model);
    EXPECT_EQ(lastEnvironmentMapCounts().facets, 2);
    EXPECT_EQ(lastEnvironmentMapCounts().corners, 6);
}

TEST_F(ReflectionTest, ACornerAlongTheLineOfSightReflectsStraightBack)
{
    // The model 100 ft straight ahead of the reference position: n = (0, 0, 1).
    mOrigin.SetOrigin(SPosition(0.0, 0.0, 0.0));
    mOrigin.SetEyePosition(SPosition(0.0, 0.0, 0.0).OffsetBy(SVector(0.0, 0.0, 100.0)));
    // Vertex 4 lies at the model's origin, straight along the line of sight.
    Points p = {{-512, -512, 0}, {512, -512, 0}, {512, 512, 0}, {-512, 512, 0}, {0, 0, 0}};
    Points n(p.size(), {0, 0, -65535});
    scene::CStream s;
    s.magnify(65536).points(0, p).normals(0, n);
    // The facet starts at vertex 4 so that the pass has to compute it; a vertex that is merely
    // listed would not do.
    s.texturedFacet(14, {{{4, 0, 0}, {3, 0, 0}, {2, 0, 0}}}, p);
    drawAndReflect(s);
    ASSERT_EQ(lastEnvironmentMapCounts().facets, 1);
    // Texture coordinates carry 16 fraction bits, so these are 128 and 256. The result is looked
    // up by the vertex number, not by the corner's place in the facet.
    EXPECT_EQ(gEngineVertices[4].u, 128 * 65536);
    EXPECT_EQ(gEngineVertices[4].v, 256 * 65536);
}

TEST_F(ReflectionTest, GrazingLightCastsNoProjectedShadow)
{
    // A facet turned away from the light, and a wall behind it facing the eye.
    auto model = squareModel(0, 512);
    // The index counts back from the tail of the stream, so this has to happen before end() while
    // the facet's words are still the last ones.
    model.words[model.words.size() - 18 + 4] = 65535;  // the facet's normal z: away from the eye
    model.end();
    const SVector wallNormal(0.0, 0.0, -1.0);
    const SVector wallPoint(0.0, 0.0, 20.0);
    struct Case {
        SIntVector light;
        bool drawn;
    };
    // The wall normal lies along z, so the z share of the light decides. For {65535, 0, 6000} it
    // is about 6000 / 65809 = 0.09, too grazing to cast; for {40000, 0, 52000} it is about 0.79
    // and the shadow is drawn.
    for (const Case& c : {Case{{0, 0, 65535}, true}, Case{{65535, 0, 6000}, false}, Case{{40000, 0, 52000}, true}}) {
        gLightVector = c.light;
        gObjectFog = 0;
        drawMrgl(model.words.data());
        // Read after the model itself is drawn, so a rise can come only from the shadow.
        const int32_t before = gPolygonCounter;
        ProjectModelShadow(model.words.data(), wallNormal, wallPoint, 0);
        EXPECT_EQ(gPolygonCounter > before, c.drawn) << c.light.x;
    }
    gLightVector = {0, 0, 65535};
    // The light is back to the head-on direction that did cast a shadow, which leaves the fog
    // value as the only reason for none.
    gObjectFog = 9000;
    const int32_t before = gPolygonCounter;
    ProjectModelShadow(model.words.data(), wallNormal, wallPoint, 0);
    EXPECT_EQ(gPolygonCounter, before);
    gObjectFog = 0;
}

}  // namespace
