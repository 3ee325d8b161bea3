// Frames of the effects as the viewer sees them, compared with golden
// images: a fountain of square particles and a spray of points, and a
// model with its shadow projected onto a wall behind it.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/objects/type_registry.h"
#include "foundation/time/frame_time.h"
#include "platform/crt_random.h"
#include "render/draw2d/draw2d.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/scene_fixture.h"
#include "sky/particles/particle_generator.h"
#include "sky/particles/particle_pool.h"
#include "sky/shadows/shadow_projector.h"

namespace {

class EffectsGolden : public scene::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        frame(32, 320, 240);
        installParticleTypes();
        mSavedInstance = gInstance;
        mFactory = std::make_unique<CZavInstance>();
        gInstance = mFactory.get();
        mSavedLatLon = gLatLon;
        mSavedViewHook = gSetViewPositionHook;
        mSavedVertexHook = gSetVertexHook;
        gLatLon = &mOrigin;
        gSetViewPositionHook = &placeFrameEye;
        gSetVertexHook = &setVertexAt;
        mOrigin.SetOrigin(kCamera);
        setViewAngles(0, 0, 0);
        gFrameTime = 0x1000;
        platform::crtSrand(11);
    }
    void TearDown() override
    {
        gInstance = mSavedInstance;
        gLatLon = mSavedLatLon;
        gSetViewPositionHook = mSavedViewHook;
        gSetVertexHook = mSavedVertexHook;
        gFrameTime = 0;
        SceneTest::TearDown();
    }
    // A generator 30 ft ahead of the camera, offset sideways by x feet.
    static std::unique_ptr<CParticleGenerator> fountain(double x, int facet, int red, int green, int blue)
    {
        std::unique_ptr<CParticleGenerator> g(new CParticleGenerator);
        SParticleDescriptor d;
        d.type = STag('ptcl');
        d.positionMethod = SParticleDescriptor::kPositionSphere;
        d.sphereRadius = 4.0;
        d.velocityMethod = SParticleDescriptor::kVelocityCone;
        d.coneAxis = SVector(0.0, 1.0, 0.0);
        d.coneAngle = 0.5;
        d.speed = 0.05;
        d.lifespan = 60.0;
        d.facet = facet;
        d.red = red;
        d.green = green;
        d.blue = blue;
        SParticleGeneratorSetup setup;
        setup.position = kCamera.OffsetBy(SVector(x, -4.0, 30.0));
        setup.rate = 60.0;
        setup.maximum = 40;
        setup.lifespan = 60.0;
        g->SetUp(setup, d);
        return g;
    }
    void render(CParticleGenerator& g)
    {
        mOrigin.SetEyePosition(g.GetPosition());
        g.DrawAt();
    }

    static inline const SPosition kCamera{135000.0, 400000.0, 1000.0};
    CInstance* mSavedInstance = nullptr;
    std::unique_ptr<CZavInstance> mFactory;
    CLatLonOrigin mOrigin;
    CLatLonOrigin* mSavedLatLon = nullptr;
    SetViewPositionHook mSavedViewHook = nullptr;
    SetVertexHook mSavedVertexHook = nullptr;
};

TEST_F(EffectsGolden, SquaresAndPointsEachAtTheirOwnPlace)
{
    auto squares = fountain(-7.0, 1, 250, 120, 30);
    auto points = fountain(7.0, 0, 60, 220, 250);
    for (int frame = 0; frame < 40; ++frame) {
        squares->Simulate();
        points->Simulate();
    }
    ASSERT_EQ(squares->GetParticleCount(), 40);
    clearZBuffer();
    render(*squares);
    render(*points);
    EXPECT_EQ(golden::compareWithGolden("particles", capture(), 0, 0, "sky"), "");
}

TEST_F(EffectsGolden, AModelCastsItsShadowOnTheWallBehind)
{
    const uint8_t dark[3] = {20, 20, 30};
    const uint8_t light[3] = {230, 200, 90};
    writeCheckerTexture("shadow.raw", 8, dark, dark);
    writeCheckerTexture("bright.raw", 8, light, light);
    lookFrom(0, 0, -6400);
    // A square facing the eye; its back face, turned away from the light
    // behind the eye, is what casts the shadow.
    scene::CStream model;
    std::vector<std::array<int32_t, 3>> p = {{-768, -768, 0}, {768, -768, 0}, {768, 768, 0}, {-768, 768, 0}};
    model.magnify(65536).points(0, p).texture("bright.raw");
    model.texturedFacet(14, {{{0, 0, 0}, {3, 0, 255 << 16}, {2, 255 << 16, 255 << 16}, {1, 255 << 16, 0}}}, p);
    model.texturedFacet(14, {{{0, 0, 0}, {1, 255 << 16, 0}, {2, 255 << 16, 255 << 16}, {3, 0, 255 << 16}}}, p);
    model.end();
    clearZBuffer();
    drawMrgl(model.words.data());
    // Light from up and to the left, a wall 20 ft behind the model facing the eye.
    gLightVector = {30000, -30000, 50000};
    gObjectFog = 0;
    ProjectModelShadow(model.words.data(), SVector(0.0, 0.0, -1.0), SVector(0.0, 0.0, 20.0), 0);
    EXPECT_EQ(golden::compareWithGolden("projected_shadow", capture(), 0, 0, "sky"), "");
}

}  // namespace
