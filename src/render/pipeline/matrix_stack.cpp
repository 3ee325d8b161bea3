/*
 * Keeps the current view in global words and nests changes to it on two separate stacks. A matrix
 * push saves the view matrix, model-relative eye and light, then composes the object's rotation
 * and position into them; an eye-offset push shares the same depth counter but saves and moves
 * only the eye. The window stack saves the world eye, angles, light, projection, zoom and clip
 * window. Pushes and pops must pair by kind and in reverse order, and a depth outside the limits
 * raises an exception.
 */
#include "render/pipeline/matrix_stack.h"

#include <cmath>
#include <cstring>

#include "render/pipeline/fixed_point.h"
#include "render/video/frame_bridge.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "render/pipeline/view_transform.h"

SIntVector gViewPosition{0, 0, 0};
int32_t gViewPitch = 0, gViewBank = 0, gViewHeading = 0;
SIntVector gModelEye{0, 0, 0};
SIntVector gLightVector{0, -65535, 0};

namespace {

// An eye-offset push fills only the eye of its slot; the matrix and light there may be left from
// an earlier push.
struct SMatrixSlot {
    int32_t matrix[9];
    SIntVector eye;
    SIntVector light;
};

SMatrixSlot gMatrixSlots[kMatrixStackSlots];
// Names the slot the next push fills, so a pop lowers it before reading.
int gMatrixDepth = 0;

// The depth may stand outside 0..9 after a failed push or pop; the slot it
// names is kept inside the array.
SMatrixSlot& slotAt(int depth) {
    return gMatrixSlots[depth < 0 ? 0 : depth >= kMatrixStackSlots ? kMatrixStackSlots - 1 : depth];
}

// The eye may lie anywhere in the 32-bit range: the sums wrap as the
// engine's registers do.
SIntVector rotate(const int32_t r[9], const SIntVector& v) {
    // Each product loses its fraction on its own before the 64-bit sum is cut to 32 bits.
    auto row = [&v](const int32_t* m) {
        return static_cast<int32_t>(int64_t{fixedMul(m[0], v.x)} + fixedMul(m[1], v.y) + fixedMul(m[2], v.z));
    };
    return {row(r), row(r + 3), row(r + 6)};
}

}  // namespace

// Applied to a column vector, the result turns by heading a2 first, then pitch a0, then bank a1.
// The products of s0 with s1 and c1 are formed once because two elements use each.
void objectRotation(int32_t a0, int32_t a1, int32_t a2, int32_t out[9]) {
    const int32_t s0 = fixedSin(a0), c0 = fixedCos(a0);
    const int32_t s1 = fixedSin(a1), c1 = fixedCos(a1);
    const int32_t s2 = fixedSin(a2), c2 = fixedCos(a2);
    const int32_t s0s1 = fixedMul(s0, s1);
    const int32_t s0c1 = fixedMul(s0, c1);
    out[0] = fixedMul(c1, c2) + fixedMul(s0s1, s2);
    out[1] = fixedMul(c0, s1);
    out[2] = fixedMul(s0s1, c2) - fixedMul(c1, s2);
    out[3] = fixedMul(s0c1, s2) - fixedMul(s1, c2);
    out[4] = fixedMul(c0, c1);
    out[5] = fixedMul(s0c1, c2) + fixedMul(s1, s2);
    out[6] = fixedMul(c0, s2);
    out[7] = -s0;
    out[8] = fixedMul(c0, c2);
}

void applyObjectTransform(int32_t a0, int32_t a1, int32_t a2, int32_t x, int32_t y, int32_t z) {
    // The position is subtracted before the rotation, since it is given in the outer frame.
    const SIntVector moved{wrapSub(gModelEye.x, x), wrapSub(gModelEye.y, y), wrapSub(gModelEye.z, z)};
    // Without rotation the matrix and light stay as they are, which also spares them the rounding
    // of a product.
    if (a0 == 0 && a1 == 0 && a2 == 0) {
        gModelEye = moved;
        return;
    }
    int32_t r[9];
    objectRotation(a0, a1, a2, r);
    gModelEye = rotate(r, moved);
    gLightVector = rotate(r, gLightVector);
    // Built aside because every element reads a whole column of the old view matrix, which must
    // stay intact until all nine are done.
    int32_t m[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i * 3 + j] = fixedMul(r[i * 3], gViewMatrix[j]) + fixedMul(r[i * 3 + 1], gViewMatrix[3 + j]) +
                           fixedMul(r[i * 3 + 2], gViewMatrix[6 + j]);
    std::memcpy(gViewMatrix, m, sizeof m);
}

// A push stores into the slot of the current depth before it raises the depth
// and checks the limit, so the failing tenth push has already changed the view.
void pushMatrix(int32_t a0, int32_t a1, int32_t a2, int32_t x, int32_t y, int32_t z) {
    SMatrixSlot& slot = slotAt(gMatrixDepth);
    std::memcpy(slot.matrix, gViewMatrix, sizeof slot.matrix);
    slot.eye = gModelEye;
    slot.light = gLightVector;
    applyObjectTransform(a0, a1, a2, x, y, z);
    if (++gMatrixDepth >= kMatrixStackSlots) VRK_RAISE("Matrix unbalance", gMsgUnexpectedError);
}

// Must close a pushMatrix: after an eye-offset push the slot's matrix and light would not be the
// ones in force.
void popMatrix() {
    if (--gMatrixDepth < 0) VRK_RAISE("Matrix unbalance2", gMsgUnexpectedError);
    const SMatrixSlot& slot = slotAt(gMatrixDepth);
    std::memcpy(gViewMatrix, slot.matrix, sizeof slot.matrix);
    gModelEye = slot.eye;
    gLightVector = slot.light;
}

void pushEyeOffset(int32_t x, int32_t y, int32_t z) {
    // A pure translation changes neither matrix nor light, so the eye is all that needs saving.
    slotAt(gMatrixDepth).eye = gModelEye;
    gModelEye = {wrapSub(gModelEye.x, x), wrapSub(gModelEye.y, y), wrapSub(gModelEye.z, z)};
    if (++gMatrixDepth >= kMatrixStackSlots) VRK_RAISE("Matrix unbalance3", gMsgUnexpectedError);
}

void popEyeOffset() {
    if (--gMatrixDepth < 0) VRK_RAISE("Matrix unbalance4", gMsgUnexpectedError);
    gModelEye = slotAt(gMatrixDepth).eye;
}

int matrixStackDepth() { return gMatrixDepth; }

void setViewPosition(int32_t x, int32_t y, int32_t z) { gViewPosition = {x, y, z}; }

SIntVector getViewPosition() { return gViewPosition; }

void placeFrameEye(int32_t x, int32_t y, int32_t z)
{
    setViewPosition(x, y, z);
    gModelEye = {x, y, z};
}

CKeptEye::CKeptEye() : mView(gViewPosition)
{
    // Without a geographic origin only the world eye position is kept and put back.
    if (gLatLon) mEye = gLatLon->GetEye();
}

CKeptEye::~CKeptEye()
{
    // The geographic eye first: placing it puts the frame's eye back and
    // rounds the world eye position, which then takes its exact kept value.
    if (gLatLon) gLatLon->SetEyePosition(mEye);
    setViewPosition(mView.x, mView.y, mView.z);
}

void setViewAngles(int32_t pitch, int32_t bank, int32_t heading) {
    gViewPitch = pitch;
    gViewBank = bank;
    gViewHeading = heading;
    buildViewMatrix(pitch, bank, heading);
}

namespace {

// The slot holds the view angles but neither the view matrix nor the model-relative eye.
struct SWindowSlot {
    SIntVector eye;
    int32_t pitch, bank, heading;
    SIntVector light;
    SProjection projection;
    int32_t zoom;
    SClipWindow clip;
};

SWindowSlot gWindowSlots[k3DWindowSlots];
int gWindowDepth = 0;

SWindowSlot& windowSlotAt(int depth) {
    return gWindowSlots[depth < 0 ? 0 : depth >= k3DWindowSlots ? k3DWindowSlots - 1 : depth];
}

}  // namespace

void push3DWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Everything is saved before the new viewport and zoom replace it.
    windowSlotAt(gWindowDepth) = {gViewPosition, gViewPitch,        gViewBank, gViewHeading, gLightVector,
                                  currentProjection(), gZoom, currentClipWindow()};
    ++gWindowDepth;
    setViewportFromRect(x, y, x + width, y + height);
    gZoom = kFixedOne;
    // Checked last, so the push that raises has already changed the viewport and set the zoom to
    // 1.0.
    if (gWindowDepth >= k3DWindowSlots) VRK_RAISE("Too many 3D windows", gMsgUnexpectedError);
}

void pop3DWindow() {
    if (--gWindowDepth < 0) VRK_RAISE("3D Window unbalance", gMsgUnexpectedError);
    const SWindowSlot& s = windowSlotAt(gWindowDepth);
    gViewPosition = s.eye;
    gViewPitch = s.pitch;
    gViewBank = s.bank;
    gViewHeading = s.heading;
    gLightVector = s.light;
    setProjection(s.projection);
    gZoom = s.zoom;
    setClipWindow(s.clip);
}

int windowStackDepth() { return gWindowDepth; }

// The depth is taken at the top point (0, h, 0), not at the origin. With halfHeight -240 x 65536,
// h 256, depth 2560 and zoom 65536 the quotient is -24, and the negation gives 24.
int32_t projectedHeight(int32_t h) {
    const SIntVector v = transformToView({0, h, 0});
    if (v.z < 1) return -1;
    const double height = static_cast<double>(currentProjection().halfHeight) * h / v.z / gZoom;
    return static_cast<int32_t>(-std::trunc(height));
}

SIntVector normalizeVector(const SIntVector& v) {
    // Doubles hold the sum of squares, which would overflow 32-bit integers.
    const double x = v.x, y = v.y, z = v.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0) return {0, 0, 0};
    // For (3, 0, 4) the length is 5 and the scale 13107, giving (39321, 0, 52428).
    const double scale = 65535.0 / length;
    return {static_cast<int32_t>(std::lround(x * scale)), static_cast<int32_t>(std::lround(y * scale)),
            static_cast<int32_t>(std::lround(z * scale))};
}
