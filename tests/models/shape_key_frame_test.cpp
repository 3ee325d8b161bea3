// The key-frame model builder: the file it writes, the engine's loader
// reading it, and the alignment of the frames on one vertex.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "models/shape/key_frame_builder.h"
#include "render/mrgl/keyframe.h"
#include "render/mrgl/mrgl.h"
#include "shape_test_support.h"

using namespace shape_test;

namespace {

using Points = std::vector<std::array<int32_t, 3>>;

class ShapeKeyFrames : public ShapeTest {
protected:
    // A frame of six points and one facet; `shift` moves every point.
    void writeFrame(const char* name, int32_t shift, int32_t wobble = 0)
    {
        Points p;
        // The wobble grows with the index, so B and C are not plain translations of A. Point 5 is
        // (1280, 2560, 1024) in A and (1580, 2595, 1324) in B.
        for (int32_t i = 0; i < 6; ++i) p.push_back({i * 256 + shift, i * 512 + wobble * i, 1024 + shift});
        scene::CStream s;
        // The marker tells the engine's key frames where the facets begin.
        s.magnify(65536).points(0, p).word(MRGL_ZBUFFERPOLY).word(0).word(6).colour(4).facet(MRGL_ZFACET, {0, 1, 2}, p).end();
        writeModel(name, s);
    }
    // Runs the builder on scripted keys and turns its exception into text. An empty result means
    // only that nothing was thrown, not that a model was written, so callers check the files as
    // well.
    std::string raised(const std::string& keys)
    {
        type(keys);
        try {
            buildKeyFrameModel();
        } catch (const VRK_BasicException& e) {
            return e.getMessage();
        }
        return "";
    }
    // Copies the vertices out, three words each, before the model is freed, so the result stays
    // usable after the builder rewrites the file.
    Points vertices(const char* name)
    {
        int32_t* model = loadModel(name);
        const int32_t* v = findVertexList(model);
        Points out;
        for (int32_t i = 0; i < vertexListCount(model); ++i) out.push_back({v[3 * i], v[3 * i + 1], v[3 * i + 2]});
        freeModel(model);
        return out;
    }
    void writeFrames()
    {
        writeFrame("A.BIN", 0);
        writeFrame("B.BIN", 300, 7);
        writeFrame("C.BIN", -900, 3);
    }
};

TEST_F(ShapeKeyFrames, FileLayoutByteForByte)
{
    writeFrames();
    EXPECT_EQ(raised("ANIM.BIN\r3\rA.BIN\rB.BIN\rC.BIN\r0.25\rN"), "");
    // Starts as zeros, so any byte not filled in below is required to be zero in the file too.
    std::string expected(348, '\0');
    // The last word is the entered 0.25 in 16.16 fixed point: 0.25 * 65536 = 16384. The third is
    // the number of frames.
    const int32_t head[4] = {32, 0, 3, 16384};
    std::memcpy(expected.data(), head, sizeof head);
    std::memcpy(expected.data() + 24, "A.BIN", 5);
    std::memcpy(expected.data() + 40, "B.BIN", 5);
    std::memcpy(expected.data() + 56, "C.BIN", 5);
    EXPECT_EQ(readText("models/ANIM.BIN"), expected);
    EXPECT_TRUE(drew(0, "Enter in final model name : "));
    EXPECT_TRUE(drew(0, "Enter key frame of object 3 : "));

    // The engine takes it as a key-frame model and finds its three frames.
    int32_t* model = loadModel("ANIM.BIN");
    ASSERT_EQ(model[0], MRGL_KEYFRAME);
    // The file holds zero in model[5], the word at byte 20 just before the first name, so this
    // step has to run before the frame is looked up through it.
    prepareKeyFrames(model);
    EXPECT_NE(keyFrameModel(model[5]), nullptr);
    EXPECT_EQ(model[2], 3);
    freeModel(model);
}

TEST_F(ShapeKeyFrames, InvalidEntriesWriteNothing)
{
    writeFrames();
    // In order: three refused key-frame values (127, 0 and empty), the frame counts 17 and 1, an
    // empty frame name, a frame name of 16 characters, and an empty model name. Each script stops
    // at the bad entry, and the builder must give up there without throwing.
    const char* cases[] = {
        "ANIM.BIN\r3\rA.BIN\rB.BIN\rC.BIN\r127\r",
        "ANIM.BIN\r3\rA.BIN\rB.BIN\rC.BIN\r0\r",
        "ANIM.BIN\r3\rA.BIN\rB.BIN\rC.BIN\r\r",
        "ANIM.BIN\r17\r",
        "ANIM.BIN\r1\r",
        "ANIM.BIN\r2\rA.BIN\r\r",
        "ANIM.BIN\r2\rA.BIN\rABCDEFGHIJKL.BIN\r0.5\r",
        "\r",
    };
    for (const char* keys : cases) {
        EXPECT_EQ(raised(keys), "") << keys;
        EXPECT_FALSE(exists("models/ANIM.BIN")) << keys;
    }
}

TEST_F(ShapeKeyFrames, AlignmentOnOneVertex)
{
    writeFrames();
    const std::string frame0 = readText("models/A.BIN");
    // Must be read before the build, which rewrites B.BIN in place.
    const Points before1 = vertices("B.BIN");
    EXPECT_EQ(raised("ANIM.BIN\r3\rA.BIN\rB.BIN\rC.BIN\r0.25\rY5\r"), "");
    const Points base = vertices("A.BIN");
    EXPECT_EQ(readText("models/A.BIN"), frame0);
    for (const char* name : {"B.BIN", "C.BIN"}) EXPECT_EQ(vertices(name)[5], base[5]) << name;
    // Every vertex moved by the same difference.
    const Points after1 = vertices("B.BIN");
    // The whole frame moves by the difference at vertex 5, for B (1280-1580, 2560-2595, 1024-1324)
    // = (-300, -35, -300). The other vertices keep their wobble and so do not land on those of A.
    for (size_t i = 0; i < after1.size(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(after1[i][c] - before1[i][c], base[5][c] - before1[5][c]);
    EXPECT_EQ(readText("models/B.BIN").size(), readText("models/A.BIN").size());
}

TEST_F(ShapeKeyFrames, RefusedAlignmentLeavesEveryFile)
{
    writeFrames();
    // A model without a vertex list, used as the last frame. B.BIN can be aligned by itself, so it
    // stays unchanged only if the frames are checked before the first one is written.
    scene::CStream noList;
    noList.magnify(65536).colour(3).end();
    writeModel("D.BIN", noList);
    struct Case {
        const char* keys;
        const char* message;
    };
    // Six points give the valid numbers 0 to 5, so 6 and -1 lie just outside on either side.
    const Case cases[] = {
        {"ANIM.BIN\r3\rA.BIN\rB.BIN\rC.BIN\r0.25\rY6\r", "Bad vertex number"},
        {"ANIM.BIN\r3\rA.BIN\rB.BIN\rC.BIN\r0.25\rY-1\r", "Bad vertex number"},
        {"ANIM.BIN\r3\rA.BIN\rB.BIN\rD.BIN\r0.25\rY1\r", "Can't find vlist"},
    };
    for (const Case& c : cases) {
        const std::string files[] = {readText("models/A.BIN"), readText("models/B.BIN"), readText("models/C.BIN")};
        EXPECT_EQ(raised(c.keys), c.message) << c.keys;
        EXPECT_EQ(readText("models/A.BIN"), files[0]);
        EXPECT_EQ(readText("models/B.BIN"), files[1]);
        EXPECT_EQ(readText("models/C.BIN"), files[2]);
    }
}

}  // namespace
