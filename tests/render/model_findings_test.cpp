// Models that once crashed the checker or the drawer, or made the arithmetic
// overflow, kept as fixtures: each is refused or drawn (twice, as the fuzz
// targets draw) with no sanitizer report, and ordinary ones draw right.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model_fuzz_input.h"
#include "render/mrgl/keyframe.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using scene::CStream;
using Points = std::vector<std::array<int32_t, 3>>;

// Sets of model files, and (in a folder named after its fuzz target) the
// inputs the targets found, replayed as they ran.
const fs::path kCrashes = fs::path(ZAV_TEST_DATA_DIR) / "crashes";

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> findings(const char* target) {
    std::vector<fs::path> files;
    if (fs::is_directory(kCrashes / target))
        for (const auto& entry : fs::directory_iterator(kCrashes / target)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class ModelFindings : public scene::SceneTest {
protected:
    void SetUp() override {
        scene::SceneTest::SetUp();
        frame(32, 64, 48);
        lookFrom(0, 0, -5000);
    }
    // Copies a set of model files (a folder of the crash inputs) into MODELS\.
    void installSet(const fs::path& folder) {
        for (const auto& entry : fs::directory_iterator(folder))
            fs::copy_file(entry.path(), root_ / "models" / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    // A model of one depth-tested facet over the points, with the marker
    // that a key-frame base needs.
    void writeBase(const char* name, const Points& p) {
        CStream b;
        b.magnify(65536).points(0, p).word(MRGL_ZBUFFERPOLY).word(0).word(static_cast<int32_t>(p.size()));
        b.colour(4).facet(MRGL_ZFACET, {0, 1, 2}, p).end();
        writeModel(name, b);
    }
    // A key-frame record of one key over base.mdl, as a model file holds it.
    static std::vector<int32_t> singleKeyRecord() {
        std::vector<int32_t> r(kKeyFrameRecordBytes / 4 + 1, 0);
        r[0] = MRGL_KEYFRAME;
        r[2] = 1;
        r[3] = 65536;
        std::memcpy(r.data() + 6, "base.mdl", 8);
        return r;
    }
};

TEST_F(ModelFindings, ModelsThatOverranTheDrawerAreRefusedOrDrawTwice) {
    // Its line record's count is negative: drawing stepped over two words
    // where the checker stepped over one, into records it never checked.
    const std::vector<uint8_t> segv = readBytes(kCrashes / "mrgl_model" / "draw-segv.bin");
    ASSERT_EQ(segv.size(), 100u);
    EXPECT_FALSE(model_fuzz::drawModelInput(segv.data(), segv.size()));
    for (const fs::path& file : findings("mrgl_model")) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = readBytes(file);
        model_fuzz::drawModelInput(bytes.data(), bytes.size());
    }
}

TEST_F(ModelFindings, KeyFrameSetsDrawAndMeasureWithoutOverflow) {
    struct Case {
        const char* set;
        bool centreAtMaximum;  // the mean of x lies at the top of the range
        bool radiusAtMaximum;  // the radius passes the 32-bit range
    } cases[] = {
        {"keyframe-plane", false, false},
        {"bounds-centre", true, false},
        {"bounds-radius", false, true},
        {"keyframe-scan-convert", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        installSet(kCrashes / c.set);
        int32_t* model = loadModel("anim.mdl");
        SModelBounds bounds{};
        getModelBounds(bounds, model);
        if (c.centreAtMaximum) {
            EXPECT_EQ(bounds.centreX, bounds.maxX);
        }
        if (c.radiusAtMaximum) {
            EXPECT_EQ(bounds.radius, INT32_MAX);
        }
        // Through every key and the quarters between them, on both paths.
        const int64_t duration = model[3], keys = model[2];
        for (int32_t path : {0, 1}) {
            model_fuzz::setDrawingState(path);  // as the fuzz targets draw
            for (int64_t quarter = 0; quarter <= 4 * keys; ++quarter) {
                gRenderAnimationClock = quarter * duration / 4;
                model_fuzz::drawOnce(model);
            }
        }
        freeModel(model);
    }
    for (const fs::path& file : findings("keyframe_model")) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = readBytes(file);
        model_fuzz::drawKeyFrameInput(bytes.data(), bytes.size(), (root_ / "models").string() + "/");
    }
}

// A key-frame facet more than 32,767 units from the origin has a plane whose
// distance does not fit beside a full-length normal: it must still face
// exactly the eyes in front of it.
TEST_F(ModelFindings, KeyFramePlanesFarFromTheOriginFaceTheRightEyes) {
    for (int32_t z : {40000, -40000, 1000000}) {
        SCOPED_TRACE(z);
        writeBase("base.mdl", {{0, 0, z}, {0, 1000, z}, {1000, 1000, z}});
        std::vector<int32_t> record = singleKeyRecord();
        gRenderAnimationClock = 0;
        model_fuzz::drawOnce(record.data());
        const int32_t* base = keyFrameModel(record[5]);
        ASSERT_NE(base, nullptr);
        const int32_t* facet = base + 2 + 3 + 9 + 3 + 2;  // after the points, the marker and the colour
        ASSERT_EQ(facet[0], MRGL_ZFACET);
        const SFacetPlane plane{facet[2], facet[3], facet[4], facet[5]};
        EXPECT_EQ(plane.nx, 0);
        EXPECT_EQ(plane.ny, 0);
        EXPECT_LT(plane.nz, 0);  // the corners turn clockwise seen from -z
        const int32_t saved = gCullingMode;
        gCullingMode = 0;
        gModelEye = {0, 0, z - 1000};
        EXPECT_TRUE(facetVisible(plane));
        gModelEye = {0, 0, z + 1000};
        EXPECT_FALSE(facetVisible(plane));
        gCullingMode = saved;
        releaseKeyFrameModels(record.data());
    }
}

// Words at the ends of the 32-bit range in points, normals, planes and
// texture coordinates: the projection, the lighting, the edge stepping and
// the span fill wrap or clamp instead of overflowing. Each facet is drawn in
// both windings, so that one of them faces the eye.
TEST_F(ModelFindings, HugeCoordinatesDrawWithoutOverflow) {
    const int32_t big = INT32_MAX, small = INT32_MIN;
    const Points near = {{-2000, -2000, 0}, {-2000, 2000, 0}, {2000, 2000, 0}, {2000, -2000, 0}};
    const Points far = {{small, small, big}, {small, big, big}, {big, big, 0}, {big, small, small}};
    const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    writeCheckerTexture("check.raw", 8, red, blue);
    struct Case {
        const char* what;
        CStream model;
    };
    std::vector<Case> cases;
    for (bool reversed : {false, true}) {
        auto order = [reversed](std::vector<std::array<int32_t, 3>> corners) {
            if (reversed) std::reverse(corners.begin(), corners.end());
            return corners;
        };
        for (int32_t kind : {MRGL_FACET_TMAP, 17, 24, 34, 41, 62}) {
            // Texture coordinates that step from one end of the range to the other.
            CStream s;
            s.magnify(65536).points(0, near).texture("check.raw");
            s.texturedFacet(kind, order({{0, small, small}, {1, big, big}, {2, big, small}, {3, small, big}}), near).end();
            cases.push_back({"texture coordinates", s});
        }
        {
            // Normals and a plane of extreme words that the light and the eye
            // meet head on, lit per vertex.
            CStream s;
            s.magnify(65536).points(0, near).normals(0, {{small, small, big}, {big, big, small}, {small, big, small}, {big, small, big}});
            std::vector<int32_t> corners = {0, 1, 2, 3};
            if (reversed) std::reverse(corners.begin(), corners.end());
            for (int32_t kind : {63, MRGL_FACET, 36}) {
                s.word(kind).word(4).word(small).word(small).word(big).word(small);
                for (int32_t c : corners) s.word(c);
            }
            s.end();
            cases.push_back({"normals and plane", s});
        }
        {
            CStream s;  // points at the ends of the range, eye magnified far out
            s.word(MRGL_MAGNIFY).word(big).points(0, far);
            std::vector<int32_t> corners = {0, 1, 2, 3};
            if (reversed) std::reverse(corners.begin(), corners.end());
            s.word(MRGL_FACET).word(4).word(0).word(0).word(0).word(0);
            for (int32_t c : corners) s.word(c);
            s.end();
            cases.push_back({"points", s});
        }
    }
    {
        // A turned sub-object seen from far out: the eye is rotated into it.
        CStream s;
        s.word(MRGL_MAGNIFY).word(big);
        s.word(MRGL_SUBOBJECT).word(36).word(8192).word(8192).word(8192).word(small).word(big).word(small).end();
        s.points(0, near).word(MRGL_FACET).word(3).word(0).word(0).word(0).word(0).word(0).word(1).word(2).end();
        cases.push_back({"sub-object", s});
    }
    const SIntVector eyes[] = {{0, 0, -5000}, {small, small, big}, {big, big, small}};
    for (int linear : {0, 1}) {
        gLinearDepth = linear;
        for (int32_t path : {0, 1}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                std::vector<int32_t> words = c.model.words;
                std::string reason;
                ASSERT_TRUE(validateMrgl(words.data(), words.size() * 4, reason)) << reason;
                for (const SIntVector& eye : eyes) {
                    lookFrom(eye.x, eye.y, eye.z);
                    gPathSwitch = path;
                    model_fuzz::drawOnce(words.data());
                }
            }
        }
    }
    gLinearDepth = 0;
}

}  // namespace
