// Model files from arbitrary bytes: what the checker accepts must draw, twice,
// without overrunning, looping or crashing (a refusal or an engine exception
// is fine).
#include <cstddef>
#include <cstdint>

#include "render/model_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static model_fuzz::SFuzzFrame frame;
    model_fuzz::drawModelInput(data, size);
    return 0;
}
