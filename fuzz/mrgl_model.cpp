// Model files from arbitrary bytes: what the checker accepts must draw
// without overrunning, looping or crashing (a refusal or an engine exception
// is fine).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/vrk_exception.h"
#include "render/color_tables.h"
#include "render/frame_buffer.h"
#include "render/matrix_stack.h"
#include "render/mrgl.h"
#include "render/pipeline.h"
#include "render/span_fill.h"
#include "render/view_transform.h"

namespace {

struct SFrame {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(64 * 48);
    std::vector<uint32_t> depth = std::vector<uint32_t>(64 * 48);
    SFrame() {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SFrame frame;
    if (size < 4 || size % 4 != 0 || size > 1 << 20) return 0;
    std::vector<int32_t> words(size / 4 + 1, 0);
    std::memcpy(words.data(), data, size);
    std::string reason;
    if (!validateMrgl(words.data(), size, reason)) return 0;
    if (words[0] != MRGL_MAGNIFY) return 0;  // key frames read further files
    buildViewMatrix(1000, 2000, 3000);
    gModelEye = {100, 200, -3000};
    gCullingMode = 0;
    gPathSwitch = static_cast<int32_t>(size & 1);
    try {
        drawMrgl(words.data());
    } catch (const VRK_BasicException&) {
    }
    while (matrixStackDepth() > 0) popMatrix();
    return 0;
}
