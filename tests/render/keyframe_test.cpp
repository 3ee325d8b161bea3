// Key-frame models: loading of keys, the spline and the plane recomputation.
#include <gtest/gtest.h>

#include <cstring>

#include "render/mrgl/keyframe.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "scene_fixture.h"

namespace {

using Points = std::vector<std::array<int32_t, 3>>;
using scene::CStream;
using render_test::thrownMessage;

class KeyFrames : public scene::SceneTest {
protected:
    void SetUp() override {
        scene::SceneTest::SetUp();
        frame(16, 32, 24);
        lookFrom(0, 0, -5000);
    }
    void writeBase(const char* name, const Points& p, bool marker = true) {
        CStream b;
        b.magnify(65536).points(0, p);
        if (marker) b.word(MRGL_ZBUFFERPOLY).word(0).word(static_cast<int32_t>(p.size()));
        b.colour(4).facet(MRGL_ZFACET, {0, 1, 2}, p).end();
        writeModel(name, b);
    }
    void writeKey(const char* name, const Points& p, int32_t magnify = 65536) {
        CStream k;
        k.magnify(magnify).points(0, p).end();
        writeModel(name, k);
    }
    // A key-frame record over the named models, then MRGL_RETURN.
    CStream record(int32_t keys, int32_t duration, const std::vector<const char*>& names) {
        CStream k;
        k.word(MRGL_KEYFRAME).word(0).word(keys).word(duration).word(0).word(0);
        std::vector<int32_t> area(64 + 16, 0);
        for (size_t i = 0; i < names.size(); ++i) std::memcpy(area.data() + 4 * i, names[i], std::strlen(names[i]));
        for (int32_t w : area) k.word(w);
        return k.end();
    }
    const Points tri = {{0, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}};
};

TEST_F(KeyFrames, SplineWeights) {
    int32_t w[4];
    keyFrameWeights(0, w);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 65536);
    EXPECT_EQ(w[2], 0);
    EXPECT_EQ(w[3], 0);
    keyFrameWeights(32768, w);  // t = 1/2: -1/16, 9/16, 9/16, -1/16
    EXPECT_EQ(w[0], -4096);
    EXPECT_EQ(w[1], 36864);
    EXPECT_EQ(w[2], 36864);
    EXPECT_EQ(w[3], -4096);
}

TEST_F(KeyFrames, KeyAtDoubleMagnificationIsHalvedAndPosesBlend) {
    writeBase("base.mdl", tri);
    writeKey("k1.mdl", {{0, 0, 0}, {0, 4000, 0}, {4000, 4000, 0}}, 0x20000);
    CStream r = record(2, 65536, {"base.mdl", "k1.mdl"});
    gRenderAnimationClock = 65536;  // the next draw's phase: key 1
    drawMrgl(r.words.data());        // stored phase 0: key 0 exactly
    int32_t* base = keyFrameModel(r.words[5]);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base[5 + 4], 1000);
    int32_t* key1 = keyFrameModel(r.words[70 + 1]);
    EXPECT_EQ(key1[5 + 4], 2000);  // 4000 at 2.0 brought to 1.0
    EXPECT_EQ(key1[1], 0x20000);   // its own magnification word stays
    drawMrgl(r.words.data());      // phase 65536: key 1 exactly
    EXPECT_EQ(base[5 + 4], 2000);
    EXPECT_EQ(base[5 + 6], 2000);
    // The depth-tested facet's plane follows the new points.
    const int32_t* facet = base + 2 + 12 + 3 + 2;  // after the marker and the colour
    EXPECT_EQ(facet[0], MRGL_ZFACET);
    EXPECT_EQ(facet[2], 0);
    EXPECT_EQ(facet[3], 0);
    EXPECT_EQ(facet[4], -65535);
    releaseKeyFrameModels(r.words.data());
    EXPECT_EQ(r.words[5], 0);
}

TEST_F(KeyFrames, OneKeyHoldsItsPose) {
    writeBase("one.mdl", tri);
    CStream r = record(1, 100, {"one.mdl"});
    for (int64_t clock : {0, 37, 99, 1000}) {
        gRenderAnimationClock = clock;
        drawMrgl(r.words.data());
        const int32_t* base = keyFrameModel(r.words[5]);
        // The four weights sum to one; their truncation loses a few units.
        EXPECT_NEAR(base[5 + 7], 1000, 3) << clock;
    }
    releaseKeyFrameModels(r.words.data());
}

TEST_F(KeyFrames, KeysMustMatchTheBase) {
    writeBase("base.mdl", tri);
    writeKey("short.mdl", {{0, 0, 0}, {0, 1000, 0}});
    CStream cut = record(2, 65536, {"base.mdl", "short.mdl"});
    EXPECT_EQ(thrownMessage([&] { drawMrgl(cut.words.data()); }), "Model read hose");
    releaseKeyFrameModels(cut.words.data());
    writeKey("more.mdl", {{0, 0, 0}, {0, 1000, 0}, {5, 5, 5}, {6, 6, 6}});
    CStream r = record(2, 65536, {"base.mdl", "more.mdl"});
    EXPECT_EQ(thrownMessage([&] { drawMrgl(r.words.data()); }), "Key frame vertex mismatch");
    // The base stays loaded; the refused key is tried again on the next draw.
    EXPECT_NE(keyFrameModel(r.words[5]), nullptr);
    EXPECT_EQ(r.words[71], 0);
    EXPECT_EQ(thrownMessage([&] { drawMrgl(r.words.data()); }), "Key frame vertex mismatch");
    releaseKeyFrameModels(r.words.data());

    writeBase("nozbp.mdl", tri, false);
    CStream n = record(1, 65536, {"nozbp.mdl"});
    EXPECT_EQ(thrownMessage([&] { drawMrgl(n.words.data()); }), "ZBP not found!");
    releaseKeyFrameModels(n.words.data());

    CStream notVlist;
    notVlist.magnify(65536).colour(3).word(MRGL_ZBUFFERPOLY).word(0).word(0).end();
    writeModel("odd.mdl", notVlist);
    CStream o = record(1, 65536, {"odd.mdl"});
    EXPECT_EQ(thrownMessage([&] { drawMrgl(o.words.data()); }), "Bad keyframe 1");
}

TEST_F(KeyFrames, LoadedKeyFrameModelFreesItsKeys) {
    writeBase("base.mdl", tri);
    writeKey("k1.mdl", {{0, 0, 0}, {0, 900, 0}, {900, 900, 0}});
    writeModel("anim.mdl", record(2, 65536, {"base.mdl", "k1.mdl"}));
    int32_t* model = loadModel("anim.mdl");
    drawMrgl(model);
    EXPECT_NE(keyFrameModel(model[5]), nullptr);
    freeModel(model);  // frees the base and both keys with it (checked by the leak sanitizer)
}

TEST_F(KeyFrames, BaseHoldingAKeyFrameRecordIsRefused) {
    // A base model that names itself again through a key-frame record of its
    // own would be loaded and drawn without end.
    CStream b;
    b.magnify(65536).points(0, tri).word(MRGL_ZBUFFERPOLY).word(0).word(3);
    CStream inner = record(1, 65536, {"self.mdl"});
    b.words.insert(b.words.end(), inner.words.begin(), inner.words.end());
    writeModel("self.mdl", b);
    CStream r = record(1, 65536, {"self.mdl"});
    const std::string message = thrownMessage([&] { drawMrgl(r.words.data()); });
    EXPECT_EQ(message.rfind("Invalid model: self.mdl (MRGL_KEYFRAME not at the start", 0), 0u) << message;
    // A key-frame model named as its own base is measured as a model without
    // a magnification, not followed again.
    writeModel("loop.mdl", record(1, 65536, {"loop.mdl"}));
    int32_t* loop = loadModel("loop.mdl");
    SModelBounds bounds{};
    EXPECT_EQ(thrownMessage([&] { getModelBounds(bounds, loop); }), "Unable to read magnify!");
    EXPECT_EQ(thrownMessage([&] { drawMrgl(loop); }), "Bad keyframe 1");
    freeModel(loop);
}

TEST_F(KeyFrames, DepthTestedFacetsMustBeThoseDrawingMeets) {
    // The planes are written into the records behind the marker taken one
    // after the other. Behind a jump the walk would take words that drawing
    // never checked (here a facet of no corners, last before the end, whose
    // plane would come from beyond the model), or words that drawing reads
    // as other records: a base with a jump or a call there is refused.
    for (int32_t control : {MRGL_JUMP, MRGL_CALL}) {
        CStream b;
        b.magnify(65536).points(0, tri).word(MRGL_ZBUFFERPOLY).word(0).word(3);
        b.facet(MRGL_ZFACET, {0, 1, 2}, tri);
        if (control == MRGL_JUMP) {
            b.word(control).word(8 + 24);
            b.word(MRGL_ZFACET).word(0).word(0).word(0).word(0).word(0);
        } else {
            b.word(control).word(8 + 36);  // a sub-list of nothing but the end
            b.facet(MRGL_ZFACET, {0, 1, 2}, tri);
        }
        b.end();
        writeModel("hidden.mdl", b);
        CStream r = record(1, 65536, {"hidden.mdl"});
        EXPECT_EQ(thrownMessage([&] { drawMrgl(r.words.data()); }),
                  "Invalid model: hidden.mdl (jump or call among the depth-tested facets)")
            << control;
        releaseKeyFrameModels(r.words.data());
    }
    // Without one, a facet of too few corners is refused as before.
    CStream b;
    b.magnify(65536).points(0, tri).word(MRGL_ZBUFFERPOLY).word(0).word(3);
    b.word(MRGL_ZFACET).word(2).word(0).word(0).word(0).word(0).word(0).word(1).end();
    writeModel("short.mdl", b);
    CStream r = record(1, 65536, {"short.mdl"});
    const std::string message = thrownMessage([&] { drawMrgl(r.words.data()); });
    EXPECT_NE(message.find("short.mdl"), std::string::npos) << message;
    releaseKeyFrameModels(r.words.data());
}

TEST_F(KeyFrames, PlanesRecomputedFromTheFirstThreeCorners) {
    const int32_t points[] = {0, 0, 0, 0, 1000, 0, 1000, 1000, 0};
    int32_t facet[] = {MRGL_ZFACET, 3, 0, 0, 0, 0, 0, 1, 2};
    computeFacetPlane(points, facet);
    // (p1 - p0) x (p2 - p1) = (0, 1000, 0) x (1000, 0, 0) = (0, 0, -10^6)
    EXPECT_EQ(facet[2], 0);
    EXPECT_EQ(facet[4], -65535);
    EXPECT_EQ(facet[5], 0);
    int32_t textured[] = {MRGL_ZFACET_TMAP, 3, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0};
    const int32_t shifted[] = {0, 0, 500, 0, 1000, 500, 1000, 0, 500};
    computeTexturedFacetPlane(shifted, textured);
    EXPECT_EQ(textured[4], 65535);
    EXPECT_EQ(textured[5], 65535 * 500);
}

}  // namespace
