#pragma once
// The inputs of the two model fuzz targets and the way both the targets and
// the regression tests drive a model with them, so that a finding replays in
// a test exactly as it ran.
//
// A model input is the model's bytes. A key-frame input is word 0 the key
// count (1 + its low two bits), word 1 the key duration, word 2 the animation
// clock, then the base model and three keys, each a byte length word and that
// many bytes (cut at the input's end), written as models\base.mdl, k1.mdl,
// k2.mdl and k3.mdl.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/mrgl/keyframe.h"
#include "render/pipeline/matrix_stack.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"

namespace model_fuzz {

// A 64 x 48 frame of 32 bits with depth rows, mapped for the fuzz targets.
struct SFuzzFrame {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(64 * 48);
    std::vector<uint32_t> depth = std::vector<uint32_t>(64 * 48);
    SFuzzFrame() {
        mapFrameBuffer(pixels.data(), 64, 48, 32, 0);
        for (int y = 0; y < 48; ++y) gFrameBuffer.zRows[y] = depth.data() + y * 64;
        gFrameBuffer.projHalfWidth = 31 << 16;
        gFrameBuffer.projHalfHeight = -23 * 65536;
        gFrameBuffer.projCenterX = 32 << 16;
        gFrameBuffer.projCenterY = 24 << 16;
        fillReciprocalTable();
        buildSinCosTables();
    }
};

inline const char* const kKeyFrameNames[4] = {"base.mdl", "k1.mdl", "k2.mdl", "k3.mdl"};

// The eye and state both targets draw with.
inline void setDrawingState(int32_t pathSwitch) {
    buildViewMatrix(1000, 2000, 3000);
    gModelEye = {100, 200, -3000};
    gCullingMode = 0;
    gPathSwitch = pathSwitch;
}

// Draws a stream, taking a refusal by the engine as fine.
inline void drawOnce(int32_t* stream) {
    try {
        drawMrgl(stream);
    } catch (const VRK_BasicException&) {
    }
    while (matrixStackDepth() > 0) popMatrix();
}

// A plain model: false when it is refused. Drawn twice, since drawing writes
// into some records and a second draw must meet what the check accepted.
inline bool drawModelInput(const uint8_t* data, size_t size) {
    if (size < 4 || size % 4 != 0 || size > 1 << 20) return false;
    std::vector<int32_t> words(size / 4 + 1, 0);
    std::memcpy(words.data(), data, size);
    std::string reason;
    if (!validateMrgl(words.data(), size, reason)) return false;
    if (words[0] != MRGL_MAGNIFY) return false;  // key frames read further files
    setDrawingState(static_cast<int32_t>(size & 1));
    drawOnce(words.data());
    drawOnce(words.data());
    return true;
}

inline uint32_t inputWord(const uint8_t* data, size_t size, size_t& at) {
    uint32_t value = 0;
    if (at + 4 <= size) std::memcpy(&value, data + at, 4);
    at += 4;
    return value;
}

// Writes the models of a key-frame input into `models` (a folder ending in a
// separator), measures the model and draws it twice at two times. False when
// the input is too short or the record is refused.
inline bool drawKeyFrameInput(const uint8_t* data, size_t size, const std::string& models) {
    if (size < 12 || size > 1 << 20) return false;
    size_t at = 0;
    const int32_t keys = 1 + static_cast<int32_t>(inputWord(data, size, at) & 3);
    const int32_t duration = static_cast<int32_t>(inputWord(data, size, at));
    const int32_t clock = static_cast<int32_t>(inputWord(data, size, at));
    for (const char* name : kKeyFrameNames) {
        const uint32_t wanted = inputWord(data, size, at);
        const size_t length = at >= size ? 0 : std::min<size_t>(wanted, size - at);
        FILE* file = std::fopen((models + name).c_str(), "wb");
        if (!file) return false;
        const size_t written = length ? std::fwrite(data + at, 1, length, file) : 0;
        std::fclose(file);
        if (written != length) return false;
        at += length;
    }

    // The record as a model file holds it, MRGL_RETURN behind it.
    const size_t words = kKeyFrameRecordBytes / 4 + 1;
    auto* stream = new int32_t[words]();
    stream[0] = MRGL_KEYFRAME;
    stream[2] = keys;
    stream[3] = duration;
    for (int i = 0; i < 4; ++i)
        std::memcpy(reinterpret_cast<char*>(stream) + 24 + 16 * i, kKeyFrameNames[i], std::strlen(kKeyFrameNames[i]));
    std::string reason;
    if (!validateMrgl(stream, words * 4, reason)) {
        delete[] stream;
        return false;
    }
    try {
        SModelBounds bounds;
        getModelBounds(bounds, stream);
    } catch (const VRK_BasicException&) {
    }
    setDrawingState(clock & 1);
    for (int draw = 0; draw < 2; ++draw) {
        gRenderAnimationClock = int64_t{clock} + int64_t{draw} * duration / 2;
        drawOnce(stream);
    }
    freeModel(stream);
    return true;
}

}  // namespace model_fuzz
