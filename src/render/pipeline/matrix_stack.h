#pragma once
// The current view of the software renderer and the stacks that nest it:
// the matrix stack (view matrix, model-relative eye and light vector, ten
// slots, shared with the eye-offset push), the 3-D window stack (ten slots of
// eye, angles, light and projection) and the setters of the eye and angles.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "render/pipeline/engine_vertex.h"

extern SIntVector gViewPosition;  // world eye position, world units
extern int32_t gViewPitch, gViewBank, gViewHeading;  // 16-bit angles in 32-bit words
extern SIntVector gModelEye;      // the eye in the current model's units and frame
extern SIntVector gLightVector;   // light direction (length 65535) in the current model's frame

inline constexpr int kMatrixStackSlots = 10;
inline constexpr int k3DWindowSlots = 10;

// The 16.16 rotation of the angles a0 (pitch, y-z plane), a1 (bank, x-y) and
// a2 (heading, x-z), row by row.
void objectRotation(int32_t a0, int32_t a1, int32_t a2, int32_t out[9]);
// Composes an object's rotation and position into the current view (what a
// matrix push does after saving): eye = R (eye - p), light = R light, M = R M.
void applyObjectTransform(int32_t a0, int32_t a1, int32_t a2, int32_t x, int32_t y, int32_t z);

void pushMatrix(int32_t a0, int32_t a1, int32_t a2, int32_t x, int32_t y, int32_t z);
void popMatrix();
void pushEyeOffset(int32_t x, int32_t y, int32_t z);
void popEyeOffset();
int matrixStackDepth();

void setViewPosition(int32_t x, int32_t y, int32_t z);
SIntVector getViewPosition();
// Places the drawing frame: the world eye position and the current frame's
// eye both become (x, y, z), the eye seen from the frame's origin. The
// geographic origin's eye placement drives it, so that a model drawn at a
// position sees the viewer where it stands.
void placeFrameEye(int32_t x, int32_t y, int32_t z);
// The eye of the scene being drawn (the geographic origin's eye and the world
// eye position; placing the first puts the frame's eye back too), kept while
// a step draws from somewhere else and put back when it goes out of scope:
// everything drawn after the step still sees the scene from the camera.
class CKeptEye {
public:
    CKeptEye();
    ~CKeptEye();
    CKeptEye(const CKeptEye&) = delete;
    CKeptEye& operator=(const CKeptEye&) = delete;

private:
    SPosition mEye;
    SIntVector mView;
};

// Stores pitch, bank and heading and rebuilds the view matrix from them.
void setViewAngles(int32_t pitch, int32_t bank, int32_t heading);

void push3DWindow(int32_t x, int32_t y, int32_t width, int32_t height);
void pop3DWindow();
int windowStackDepth();

// Screen height in pixels of the vertical length h standing at the current
// model's origin; -1 when that point is not in front of the eye.
int32_t projectedHeight(int32_t h);
// v scaled to length 65535 (each component to the nearest integer); zero stays zero.
SIntVector normalizeVector(const SIntVector& v);
