#pragma once
// MRGL: the engine's model format, one stream of 32-bit little-endian words
// that is both the model file and the display list the software renderer
// interprets in place. Records lie end to end, each starting with its kind;
// a record of kind 0 ends the stream (or a called sub-list).
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int32_t MRGL_RETURN = 0;
inline constexpr int32_t MRGL_ORIGIN = 1;
inline constexpr int32_t MRGL_VLIST = 2;
inline constexpr int32_t MRGL_NLIST = 3;
inline constexpr int32_t MRGL_UVLIST = 4;
inline constexpr int32_t MRGL_FACET = 5;
inline constexpr int32_t MRGL_SUBOBJECT = 9;
inline constexpr int32_t MRGL_COLOR = 10;
inline constexpr int32_t MRGL_CALL = 11;
inline constexpr int32_t MRGL_SPLIT = 12;
inline constexpr int32_t MRGL_TEXTURE = 13;
inline constexpr int32_t MRGL_FACET_TMAP = 14;
inline constexpr int32_t MRGL_JUMP = 18;
inline constexpr int32_t MRGL_MAGNIFY = 20;
inline constexpr int32_t MRGL_LINES = 22;
inline constexpr int32_t MRGL_ZBUFFERPOLY = 23;
inline constexpr int32_t MRGL_ZFACET_TMAP = 24;
inline constexpr int32_t MRGL_ZFACET = 25;
inline constexpr int32_t MRGL_ANIMTEXTURE = 29;
inline constexpr int32_t MRGL_ULIST = 31;
inline constexpr int32_t MRGL_KEYFRAME = 32;
inline constexpr int32_t MRGL_ZPFACET_TMAP = 34;
inline constexpr int32_t MRGL_MODELSTRUCT = 38;
inline constexpr int32_t MRGL_TRANSLUCENCY = 61;
inline constexpr int32_t MRGL_TEXTURE2 = 64;
inline constexpr int32_t MRGL_SORTED_TMAP = 65;
inline constexpr int32_t MRGL_SORTED_FACET = 66;

// The plane of a facet head: the unit normal's components x 65535 and the
// plane's distance x 16776960 (65535 x 256).
inline constexpr double kMrglNormalScale = 65535.0;
inline constexpr double kMrglDistanceScale = 16776960.0;

// The time since the last frame and the sum of all frame times since start,
// both in 1/65536 s: the situation sets them each frame for the animated
// textures and the key frames.
extern int32_t gRenderFrameTime;
extern int64_t gRenderAnimationClock;

// Facet kinds by the layout of their corners: plain (a vertex index a corner,
// 24 + 4n bytes) or textured (vertex index, u, v a corner, 24 + 12n bytes).
// `sized` tells whether MRGLSize knows the kind.
enum class EFacetLayout { None, Plain, Textured };
struct SFacetLayout {
    EFacetLayout layout;
    bool sized;
};
SFacetLayout facetLayout(int32_t kind);

// Interprets a stream from its first record to its MRGL_RETURN.
void drawMrgl(int32_t* stream);
// Draws one facet of a plain-layout kind (33, 36, 55, 60, ...) whose corners
// are engine vertices already set and projected, facing the eye whatever its
// winding (its plane is left zero), clipped against the view.
void drawPlainFacet(int32_t kind, int count, const int32_t* corners);
// The size in bytes of one record; fails with "MRGLSize: Bad type : %d" for
// a kind that has none.
int32_t MRGLSize(const int32_t* record);

// The bounds of a model: minimum, maximum and centre per axis, the radius and
// the extent per axis, all divided by the model's magnification.
struct SModelBounds {
    int32_t minX, minY, minZ;
    int32_t maxX, maxY, maxZ;
    int32_t centreX, centreY, centreZ;
    int32_t radius;
    int32_t extentX, extentY, extentZ;
};

// Reads MODELS\name into a newly allocated block and checks it (below).
int32_t* loadModel(const char* name);
// The first bytes of a model file and a zero word behind them (key frames).
int32_t* loadModelPrefix(const char* name, int32_t bytes);
// Frees a loaded model; a key-frame model's base model and keys with it.
void freeModel(int32_t* stream);
void getModelBounds(SModelBounds& out, int32_t* stream);
// The size of folder\name through the archives, else on disk; -1 when missing.
int32_t getFileSize(const char* folder, const char* name);
void checkModelByteOrder(const int32_t* stream, int32_t bytes);

// Checks a model held in `bytes` bytes before it is ever drawn: every record
// reachable from the start lies inside the block and ends the walk in an
// MRGL_RETURN; vertex ranges, corner and line indices lie in 0..9999; facets
// have 3 to 16 corners; CALL, JUMP, SPLIT and SUBOBJECT offsets land on whole
// words inside the block and form no loop; animated textures have frames and a
// positive frame time; key-frame records have 1 to 16 keys of positive
// duration; names are terminated. Also zeroes the run-time words of key-frame
// records. False with the reason when the model is refused.
bool validateMrgl(int32_t* stream, size_t bytes, std::string& reason);
