#pragma once
// A headless scene for the renderer tests: a scratch working folder (art,
// fog, models), a palette of colour ramps with its colour map, light, fog and
// blend tables, a mapped frame buffer of 8, 16 or 32 bits with a depth
// buffer and the viewport over it, and MRGL streams built word by word.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "golden_image.h"
#include "render_test_support.h"

namespace scene {

// An MRGL stream under construction.
class CStream {
public:
    CStream& word(int32_t w) {
        words.push_back(w);
        return *this;
    }
    CStream& magnify(int32_t m) { return word(20).word(m); }
    CStream& points(int32_t first, const std::vector<std::array<int32_t, 3>>& p);
    CStream& normals(int32_t first, const std::vector<std::array<int32_t, 3>>& n);
    CStream& colour(int32_t c) { return word(10).word(c); }
    CStream& translucency(int32_t t) { return word(61).word(t); }
    CStream& texture(const char* name);
    // A plain facet whose plane is computed from its first three corners
    // (counter-clockwise seen from the front) and the points given.
    CStream& facet(int32_t kind, const std::vector<int32_t>& corners, const std::vector<std::array<int32_t, 3>>& p);
    // A textured-layout facet: corners of (vertex, u, v).
    CStream& texturedFacet(int32_t kind, const std::vector<std::array<int32_t, 3>>& corners,
                           const std::vector<std::array<int32_t, 3>>& p);
    CStream& end() { return word(0); }
    size_t bytes() const { return words.size() * 4; }
    std::vector<int32_t> words;
};

// Plane through three points: the normal (b - a) x (c - a) scaled to 65535,
// and the distance normal . a.
std::array<int32_t, 4> planeOf(const std::array<int32_t, 3>& a, const std::array<int32_t, 3>& b,
                               const std::array<int32_t, 3>& c);

class SceneTest : public render_test::ScratchFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Maps a cleared frame of this depth and sets the viewport over it.
    void frame(int bitsPerPixel, int width = 160, int height = 120);
    // The eye in the model's frame, looking along +z, no rotation.
    void lookFrom(int32_t x, int32_t y, int32_t z);
    // The mapped frame as RGB.
    golden::SImage capture() const;
    // A 64 x 64 texture of two-colour checks in art\<name> with its palette.
    void writeCheckerTexture(const char* name, int cells, const uint8_t a[3], const uint8_t b[3]);
    void writeModel(const char* name, const CStream& stream);

    std::vector<uint8_t> pixels_;
    std::vector<uint32_t> depth_;
    int width_ = 0, height_ = 0, bits_ = 0;
    bool mapped_ = false;
};

}  // namespace scene
