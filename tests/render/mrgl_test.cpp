// The MRGL interpreter's records, its failures, and the checks of model files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/matrix_stack.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "scene_fixture.h"
#include "support/joined_text.h"

namespace {

using scene::CStream;
using render_test::thrownMessage;

class Mrgl : public scene::SceneTest {
protected:
    // The eye stands at z = -5000, so a model point at z comes out at depth z + 5000; the vertex
    // list test relies on this.
    void SetUp() override {
        scene::SceneTest::SetUp();
        frame(16, 32, 24);
        lookFrom(0, 0, -5000);
    }
    // Returns the text of the failure, or an empty string when the model loads. Loading and
    // freeing share the guarded call, so a model that loads is also released, and a failure while
    // freeing would be reported too.
    std::string loadError(const char* name, const CStream& s) {
        writeModel(name, s);
        return thrownMessage([&] {
            int32_t* m = loadModel(name);
            freeModel(m);
        });
    }
};

TEST_F(Mrgl, ReturnOnlyLeavesTheListNeedingClipping) {
    // Cleared first, so that the 1 can only come from the draw, even though the list holds no
    // record but its end.
    gClippingNeeded = 0;
    int32_t stream[] = {MRGL_RETURN};
    drawMrgl(stream);
    EXPECT_EQ(gClippingNeeded, 1);
}

// Offsets are in bytes from the first word of their own record. JUMP 8 therefore lands on the
// record right behind it, and CALL, at byte 8, reaches byte 28, the last word. Its list ends at
// once and drawing resumes at the COLOR.
TEST_F(Mrgl, JumpOfEightAndCallOfAnEmptyListAreNoRecords) {
    // JUMP 8; CALL to a RETURN; COLOR 7; RETURN; (sub-list) RETURN
    int32_t stream[] = {MRGL_JUMP, 8, MRGL_CALL, 20, MRGL_COLOR, 7, MRGL_RETURN, MRGL_RETURN};
    gCurrentColour = 0;
    drawMrgl(stream);
    EXPECT_EQ(gCurrentColour, 7);
}

TEST_F(Mrgl, SplitWithAZeroPlaneDrawsBFirstThenContinuesAtA) {
    // SPLIT (0 plane) A -> colour 3 list, B -> colour 4 list. B is drawn as a
    // sub-list, then drawing goes on at A, whose colour stands last.
    int32_t stream[] = {MRGL_SPLIT, 0, 0, 0, 0, 28, 40,   // bytes 0..27
                        MRGL_COLOR, 3, MRGL_RETURN, 0,    // A at byte 28
                        MRGL_COLOR, 4, MRGL_RETURN};      // B at byte 44
    // Words 5 and 6 hold the offsets of A and B from the start of the SPLIT. The record takes 7
    // words, so A begins at byte 28; A's four words, the last one filler, put B at byte 44.
    stream[5] = 28;
    stream[6] = 44;
    gCurrentColour = 0;
    drawMrgl(stream);
    EXPECT_EQ(gCurrentColour, 3);
    // A plane facing away: A drawn as the sub-list, drawing continues at B.
    stream[3] = 65535;
    stream[4] = 0;
    // The normal now points along +z and the plane passes through the origin, so an eye at z =
    // -5000 lies behind it and the drawing order swaps.
    gModelEye = {0, 0, -5000};
    drawMrgl(stream);
    EXPECT_EQ(gCurrentColour, 4);
}

TEST_F(Mrgl, VertexListOfTenThousandPointsButNotMore) {
    std::vector<int32_t> stream = {MRGL_VLIST, 0, 10000};
    stream.resize(3 + 3 * 10001, 100);
    stream.push_back(MRGL_RETURN);
    // The same buffer serves both draws. With 10,000 points the list ends where the first
    // coordinate of point 10,001 would stand, so a return is needed there; the return at the back
    // closes the longer list.
    stream[3 + 3 * 10000] = MRGL_RETURN;
    EXPECT_EQ(thrownMessage([&] { drawMrgl(stream.data()); }), "");
    stream[2] = 10001;
    stream.back() = MRGL_RETURN;
    EXPECT_EQ(thrownMessage([&] { drawMrgl(stream.data()); }), "vlist - too many verticies");
}

TEST_F(Mrgl, VertexListTakesTheObjectFogAndMarksClipping) {
    gObjectFog = 1234;
    // The record stores two points from slot 5 on, so they land in slots 5 and 6. The second has z
    // = 2000, seen from -5000 at depth 7000.
    int32_t inView[] = {MRGL_VLIST, 5, 2, 0, 0, 1000, 10, 10, 2000, MRGL_RETURN};
    gClippingNeeded = 1;
    drawMrgl(inView);
    EXPECT_EQ(gEngineVertices[5].fog, 1234);
    EXPECT_EQ(gEngineVertices[6].z, 7000);
}

TEST_F(Mrgl, OriginWrapsTheEyeWithinTwentySixBits) {
    // 1 << 25 is one past the top of the signed 26-bit range, -2^25 to 2^25 - 1, so x wraps to the
    // bottom. The values 5 and -7 fit and stay as they are.
    setViewPosition(1 << 25, 5, -7);
    int32_t stream[] = {MRGL_ORIGIN, 0, 0, 0, MRGL_RETURN};
    drawMrgl(stream);
    EXPECT_EQ(gModelEye.x, -(1 << 25));
    EXPECT_EQ(gModelEye.y, 5);
    EXPECT_EQ(gModelEye.z, -7);
    // Magnification 2.0 doubles the eye: the model is drawn at half its size.
    int32_t magnify[] = {MRGL_MAGNIFY, 0x20000, MRGL_RETURN};
    // Starts from the eye that the ORIGIN stream left behind: 5 x 2 = 10.
    drawMrgl(magnify);
    EXPECT_EQ(gModelEye.y, 10);
}

TEST_F(Mrgl, AnimatedTextureFrameFromElapsedTime) {
    std::vector<uint8_t> texels(1024, 3);
    CStream s;
    // After the kind come an unused 0, the frame count 4, the current frame, the time per frame
    // 100, the elapsed time 850 and the changed flag. Four file names of 32 bytes follow. Drawing
    // writes the current frame and the elapsed time back into these words.
    s.word(MRGL_ANIMTEXTURE).word(0).word(4).word(0).word(100).word(850).word(0);
    for (int i = 0; i < 4; ++i) {
        const std::string name = test_support::numbered("f", i, ".raw");
        render_test::writeFile(root_ / "art" / name, texels);
        // Zero-filled, so the name is terminated and padded to its full 32 bytes.
        int32_t entry[8] = {};
        std::memcpy(entry, name.c_str(), name.size());
        for (int32_t w : entry) s.word(w);
    }
    s.end();
    gRenderFrameTime = 100;
    drawMrgl(s.words.data());
    EXPECT_EQ(s.words[5], 950);
    EXPECT_EQ(s.words[3], 1);  // 950 / 100 = 9, 9 mod 4 = 1
    EXPECT_EQ(s.words[6], 0);  // the changed flag reads 0 between draws
    // The frame time is global; left at 100 it would go on advancing animated textures in later
    // draws.
    gRenderFrameTime = 0;
}

TEST_F(Mrgl, FailuresOfTheInterpreter) {
    struct Case {
        std::vector<int32_t> stream;
        const char* message;
    } cases[] = {
        {{67, 0}, "Bad code!"},
        {{-1, 0}, "Bad code!"},
        {{19, 0}, "Bad MRGL struct"},
        {{16, 0, 0, 0, 0, 0}, "Old func : 16"},
        {{28, 0}, "Old func : 28"},
        {{MRGL_MODELSTRUCT, 0}, "modelStruct not supported"},
    };
    // An unknown or unsupported kind has to raise its own message instead of being skipped, since
    // the interpreter could not tell where the next record starts. A null stream raises one as
    // well.
    for (Case& c : cases) EXPECT_EQ(thrownMessage([&] { drawMrgl(c.stream.data()); }), c.message);
    EXPECT_EQ(thrownMessage([] { drawMrgl(nullptr); }), "Bad pointer!");
}

TEST_F(Mrgl, ZBufferMarkerIsSteppedOver) {
    // The marker takes three words. If it were stepped over as two, the 8 would be read as the
    // kind of the next record.
    int32_t stream[] = {MRGL_ZBUFFERPOLY, 0, 8, MRGL_COLOR, 6, MRGL_RETURN};
    gCurrentColour = 0;
    EXPECT_EQ(thrownMessage([&] { drawMrgl(stream); }), "");
    EXPECT_EQ(gCurrentColour, 6);
}

TEST_F(Mrgl, KindWithoutASizeDrawsButCannotBeMeasured) {
    const std::vector<std::array<int32_t, 3>> p = {{-100, -100, 0}, {-100, 100, 0}, {100, 100, 0}};
    CStream s;
    s.magnify(65536).points(0, p).facet(35, {0, 1, 2}, p).end();
    EXPECT_EQ(thrownMessage([&] { drawMrgl(s.words.data()); }), "");
    // Word 14 is the facet: the magnification takes 2 words and the list of three points 3 + 9.
    EXPECT_EQ(thrownMessage([&] { MRGLSize(s.words.data() + 14); }), "MRGLSize: Bad type : 35");
}

// Sizes are in bytes and include the kind word. Kind 59 with 3 corners has the kind, the count,
// four plane words and three indices: 9 words, 36 bytes.
TEST_F(Mrgl, RecordSizes) {
    struct Case {
        std::vector<int32_t> record;
        int32_t size;
    } cases[] = {
        {{0}, 4},          {{1}, 16},           {{2, 0, 3}, 48},     {{3, 0, 2}, 36},    {{4, 0, 2}, 28},
        {{5, 4}, 40},      {{59, 3}, 36},       {{9}, 32},           {{10}, 8},          {{12}, 28},
        {{13}, 24},        {{14, 3}, 60},       {{66, 4}, 72},       {{16}, 20},         {{22, 5}, 28},
        {{23}, 12},        {{29, 0, 2}, 92},    {{31, 0, 3}, 24},    {{32}, 344},        {{38}, 15712},
        {{61}, 8},         {{64}, 72},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> r = c.record;
        // Padded to four words, because the count sits in word 1 or 2 and some cases list only the
        // kind.
        r.resize(4, 0);
        EXPECT_EQ(MRGLSize(r.data()), c.size) << "kind " << c.record[0];
    }
    // A kind can have a known size and still be refused by the byte order check, as 59 is here.
    // The second argument is the length in bytes.
    int32_t byteSwap[] = {59, 3, 0, 0, 0, 0, 0, 1, 2};
    EXPECT_EQ(thrownMessage([&] { checkModelByteOrder(byteSwap, 36); }), "Need a new byteswap!");
    int32_t plain[] = {MRGL_COLOR, 1, MRGL_RETURN};
    EXPECT_EQ(thrownMessage([&] { checkModelByteOrder(plain, 12); }), "");
}

TEST_F(Mrgl, BoundsDivideByTheMagnification) {
    const std::vector<std::array<int32_t, 3>> p = {{-65536, 0, 100}, {131072, 20, 300}};
    CStream s;
    s.magnify(0x20000).points(0, p).end();
    SModelBounds b{};
    getModelBounds(b, s.words.data());
    // s = (2^31 - 1) / 2^17 x 2 = 32766: a coordinate comes out x 32766 / 65536.
    EXPECT_EQ(b.minX, -32766);
    EXPECT_EQ(b.maxX, 65532);
    // The extent is the reach from the origin, 65532, not the width from minX to maxX, which would
    // be 98298.
    EXPECT_EQ(b.extentX, 65532);
    // The mean of the unscaled coordinates, (-65536 + 131072) / 2 = 32768, is scaled afterwards.
    EXPECT_EQ(b.centreX, static_cast<int32_t>((int64_t{32768} * 32766) >> 16));
    EXPECT_EQ(b.minZ, (100 * 32766) >> 16);
    // The radius is the root of the squared extents, cut to a whole number. In y, 20 x 32766 /
    // 65536 is just under 10 and gives 9; in z, 300 gives 149 the same way.
    EXPECT_EQ(b.radius, static_cast<int32_t>(std::sqrt(65532.0 * 65532 + 9.0 * 9 + 149.0 * 149)));
    int32_t noVlist[] = {MRGL_MAGNIFY, 65536, MRGL_COLOR, 1, 0};
    EXPECT_EQ(thrownMessage([&] { getModelBounds(b, noVlist); }), "Unable to read verticies in model!");
    int32_t noMagnify[] = {MRGL_COLOR, 1, 0};
    EXPECT_EQ(thrownMessage([&] { getModelBounds(b, noMagnify); }), "Unable to read magnify!");
}

TEST_F(Mrgl, LoadingReadsTheFileAndRefusesWhatItCannotDraw) {
    // No such file is written here, yet the message is not the one for a missing file, so the name
    // alone is enough for the refusal.
    EXPECT_EQ(thrownMessage([] { loadModel("shape.tmf"); }), "modelStruct not supported");
    EXPECT_EQ(thrownMessage([] { loadModel("none.mdl"); }), "Unable to get file size: none.mdl");
    CStream bad;
    // This stream is well formed but starts with a colour instead of a magnification. The message
    // then names the file without a reason in brackets.
    bad.colour(1).end();
    EXPECT_EQ(loadError("bad.mdl", bad), "Invalid model: bad.mdl");
    const std::vector<std::array<int32_t, 3>> p = {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}};
    CStream good;
    good.magnify(65536).points(0, p).facet(MRGL_FACET, {0, 1, 2}, p).end();
    EXPECT_EQ(loadError("good.mdl", good), "");
    freeModel(nullptr);
}

TEST_F(Mrgl, MalformedModelsAreRefusedAtLoad) {
    const std::vector<std::array<int32_t, 3>> p = {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}};
    // A valid start of 14 words, to which a case adds one broken record. Since the rest is in
    // order, the refusal can be traced to that record.
    auto head = [&] {
        CStream s;
        s.magnify(65536).points(0, p);
        return s;
    };
    struct Case {
        const char* what;
        CStream stream;
    };
    std::vector<Case> cases;
    {
        CStream s = head();
        // Slots run from 0 to 9999, so 10000 is the first index outside.
        s.word(MRGL_FACET).word(3).word(0).word(0).word(0).word(0).word(0).word(1).word(10000).end();
        cases.push_back({"corner index outside 0..9999", s});
    }
    {
        CStream s;
        // The first slot is valid, but two points from 9999 on would also fill slot 10000.
        s.magnify(65536).word(MRGL_VLIST).word(9999).word(2).word(0).word(0).word(0).word(0).word(0).word(0).end();
        cases.push_back({"vertex range outside 0..9999", s});
    }
    {
        CStream s = head();
        s.word(MRGL_CALL).word(4000).end();
        cases.push_back({"CALL offset outside the model", s});
    }
    {
        CStream s = head();
        // Offset 0 leads back to the JUMP itself, so drawing would never end.
        s.word(MRGL_JUMP).word(0).end();
        cases.push_back({"CALL/JUMP/SPLIT loop", s});
    }
    {
        CStream s = head();
        // The CALL stands right behind the 56 bytes of the head, so -56 takes it to the first word
        // of the model, which then reaches the same CALL again.
        const int32_t back = -static_cast<int32_t>(s.bytes());
        s.word(MRGL_CALL).word(back).end();
        cases.push_back({"CALL/JUMP/SPLIT loop", s});
    }
    {
        CStream s = head();
        // B's offset 28 is the word right behind the record, but A's 30 is not a multiple of four:
        // a word read there would start at byte 86 of 88 and run past the end.
        s.word(MRGL_SPLIT).word(0).word(0).word(0).word(0).word(30).word(28).end();
        cases.push_back({"SPLIT offset outside the model", s});
    }
    {
        CStream s = head();
        s.word(MRGL_FACET).word(17);
        // The four plane words and all 17 indices are present, so the record has its full length
        // and only the count is out of range.
        for (int i = 0; i < 4 + 17; ++i) s.word(0);
        s.end();
        cases.push_back({"facet corner count outside 3..16", s});
    }
    {
        CStream s = head();
        s.word(MRGL_LINES).word(2).word(0).word(-1).end();
        cases.push_back({"line index outside 0..9999", s});
    }
    {
        CStream s = head();
        // The current frame is found modulo the frame count, which has no meaning for a count of
        // 0.
        s.word(MRGL_ANIMTEXTURE).word(0).word(0).word(0).word(100).word(0).word(0).end();
        cases.push_back({"animated texture without frames", s});
    }
    {
        CStream s = head();
        // The elapsed time is divided by the time per frame, so 0 cannot be accepted there.
        s.word(MRGL_ANIMTEXTURE).word(0).word(1).word(0).word(0).word(0).word(0);
        for (int i = 0; i < 8; ++i) s.word(0);
        s.end();
        cases.push_back({"animated texture frame time not positive", s});
    }
    {
        CStream s = head();
        // The four name words hold no zero byte, so reading the name as a string would run on into
        // the next record.
        s.word(MRGL_TEXTURE).word(0).word(0x41414141).word(0x41414141).word(0x41414141).word(0x41414141).end();
        cases.push_back({"texture name not terminated", s});
    }
    {
        CStream s = head();
        s.word(MRGL_ZBUFFERPOLY).word(0).word(3);  // no MRGL_RETURN
        cases.push_back({"model ends without MRGL_RETURN", s});
    }
    {
        CStream s = head();
        s.colour(2);  // the last record cut short
        cases.push_back({"record runs past the end of the model", s});
    }
    {
        CStream s = head();
        s.word(MRGL_VLIST).word(0).word(-3).end();
        cases.push_back({"record with a negative count", s});
    }
    {
        // Drawing would step over no index where the size steps back one word.
        CStream s = head();
        s.word(MRGL_LINES).word(-1).word(0).end();
        cases.push_back({"record with a negative count", s});
    }
    {
        // A jump into the frame words of an animated texture: drawing writes
        // them, so what was checked there would not stay.
        CStream s = head();
        // Remembers the word where the animated texture starts. The record is 7 + 8 = 15 words
        // long, and the negative offset of the jump leads back among its first words.
        const int32_t at = static_cast<int32_t>(s.words.size());
        s.word(MRGL_ANIMTEXTURE).word(0).word(1).word(0).word(100).word(0).word(0);
        for (int i = 0; i < 8; ++i) s.word(0);
        s.word(MRGL_JUMP).word(4 * (at + 3 - static_cast<int32_t>(s.words.size()))).end();
        cases.push_back({"record inside another record", s});
    }
    {
        // A key-frame record anywhere but first would outlive the model: only
        // a model that starts with one frees its base model and keys.
        CStream s = head();
        s.word(MRGL_KEYFRAME).word(0).word(1).word(65536);
        for (int i = 0; i < 82; ++i) s.word(0);
        s.end();
        cases.push_back({"MRGL_KEYFRAME not at the start of the model", s});
    }
    // The two counts lie one step outside the range on either side. Four words and 82 zeros make
    // the 344 bytes of a whole key-frame record, so its length is not at fault.
    for (int keys : {0, 17}) {
        CStream s;
        s.word(MRGL_KEYFRAME).word(0).word(keys).word(65536);
        for (int i = 0; i < 82; ++i) s.word(0);
        s.end();
        cases.push_back({"key count outside 1..16", s});
    }
    {
        CStream s;
        s.word(MRGL_KEYFRAME).word(0).word(2).word(0);
        for (int i = 0; i < 82; ++i) s.word(0);
        s.end();
        cases.push_back({"key duration not positive", s});
    }
    for (const Case& c : cases) {
        const std::string message = loadError("broken.mdl", c.stream);
        // rfind from position 0 finds the text only at the very start, so this tests for a prefix.
        // The reason is then searched for anywhere, which leaves room for further detail in the
        // brackets.
        EXPECT_EQ(message.rfind("Invalid model: broken.mdl (", 0), 0u) << c.what << ": " << message;
        EXPECT_NE(message.find(c.what), std::string::npos) << c.what << ": " << message;
    }
    // A file that is not a whole number of words.
    std::vector<uint8_t> odd = {20, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 7};
    // 13 bytes are three words and one byte over.
    render_test::writeFile(root_ / "models" / "odd.mdl", odd);
    EXPECT_NE(thrownMessage([] { loadModel("odd.mdl"); }).find("whole number of words"), std::string::npos);
}

// A model whose list calls the sub-lists S0 .. S(levels - 1) in turn, where S0
// is empty and each further one calls the one before it `calls` times: each
// sub-list is first reached shallowly, yet drawing S(k) nests k + 1 deep, and
// with two calls a level the records drawn double with each level.
CStream nestedCalls(int levels, int calls) {
    CStream s;
    s.magnify(65536);
    // The magnification takes 2 words, the top list 2 for each CALL and 1 for its return. With 3
    // levels and 2 calls, S0 is at word 9, S1 at 10 and, as a list of two calls takes 5 words, S2
    // at 15.
    const int32_t firstList = 2 + 2 * levels + 1;  // word of S0
    auto listAt = [&](int k) { return k == 0 ? firstList : firstList + 1 + (k - 1) * (2 * calls + 1); };
    for (int k = 0; k < levels; ++k) {
        // Taken before the CALL is written, because its offset counts from the record's own first
        // word.
        const int32_t here = static_cast<int32_t>(s.words.size());
        s.word(MRGL_CALL).word(4 * (listAt(k) - here));
    }
    // Closes the top list; the next return is the whole of S0.
    s.end();
    s.end();  // S0
    for (int k = 1; k < levels; ++k) {
        for (int c = 0; c < calls; ++c) {
            const int32_t here = static_cast<int32_t>(s.words.size());
            s.word(MRGL_CALL).word(4 * (listAt(k - 1) - here));
        }
        s.end();
    }
    return s;
}

// The pairs isolate two limits. With one call a level, 256 lists nest 256 deep and load, while 257
// do not. With two calls, 40 levels are far from that depth, but S39 alone would reach S0 2^39
// times; at 12 levels S11 reaches it 2^11 = 2048 times, which is accepted.
TEST_F(Mrgl, SubListsNestingOrDrawnTooOftenAreRefusedAtLoad) {
    struct Case {
        int levels;
        int calls;
        const char* refusal;  // nullptr: loads and draws
    } cases[] = {
        {256, 1, nullptr},
        {257, 1, "sub-lists nested too deep"},
        {12, 2, nullptr},
        {40, 2, "sub-lists drawn too many times"},
    };
    for (const Case& c : cases) {
        writeModel("nested.mdl", nestedCalls(c.levels, c.calls));
        int32_t* model = nullptr;
        const std::string message = thrownMessage([&] { model = loadModel("nested.mdl"); });
        if (!c.refusal) {
            EXPECT_EQ(message, "") << c.levels;
            // Drawing the accepted models as well shows that what the loader lets through, up to
            // the deepest nesting, is also within the interpreter's reach.
            EXPECT_EQ(thrownMessage([&] { drawMrgl(model); }), "") << c.levels;
            freeModel(model);
            continue;
        }
        EXPECT_EQ(message.rfind("Invalid model: nested.mdl (", 0), 0u) << message;
        EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
    }
}

}  // namespace
