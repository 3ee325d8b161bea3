/*
 * Puts the renderer's shared globals into a known state, places vertices through setVertex and
 * turns a thrown engine exception into its text; exceptions of other types pass through to the
 * caller.
 */
#include "pipeline_test_support.h"

#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"

namespace rendertest {

void resetView() {
    buildSinCosTables();
    // 65536 stands for one, so this matrix leaves coordinates unscaled.
    const int32_t identity[9] = {65536, 0, 0, 0, 65536, 0, 0, 0, 65536};
    std::memcpy(gViewMatrix, identity, sizeof identity);
    gModelEye = {0, 0, 0};
    gCullingMode = 0;
    gClippingNeeded = 1;
}

void placeVertex(int index, int32_t x, int32_t y, int32_t z) { setVertex(index, {x, y, z}); }

std::string renderErrorText(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const VRK_BasicException& e) {
        return e.getMessage();
    }
    return "";
}

}  // namespace rendertest
