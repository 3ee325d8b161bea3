#pragma once
// Key-frame vertex animation: an MRGL_KEYFRAME record moves the points of one
// base model through up to 16 key poses (each a model file with the same
// vertex count), blending four neighbouring keys with a Catmull-Rom spline,
// recomputes the planes of the base model's depth-tested facets and draws it.
//
// The record (344 bytes): word 0 kind 32; word 1 unused; word 2 the key count
// (1..16); word 3 the duration of one key (1/65536 s); word 4 the phase
// (written while drawing); word 5 the loaded base model; bytes 24..279 sixteen
// 16-byte model names (name 0 is the base model and key 0); bytes 280..343
// sixteen words for the loaded keys. The words for loaded models hold handles
// of this module's model table (0: not loaded), never addresses, since a
// 32-bit word cannot hold a pointer here.
#include <cstdint>
#include <string>

inline constexpr int32_t kKeyFrameRecordBytes = 344;
inline constexpr int kMaxKeys = 16;

// Loads what is missing (base model, keys), checks the keys and brings their
// magnification to the base model's.
void prepareKeyFrames(int32_t* record);
// The MRGL_KEYFRAME handler; returns the record after it.
int32_t* drawKeyFrames(int32_t* record);

// Recompute a plain-layout or textured-layout facet's plane from its first
// three corners, the points given as the words of an MRGL_VLIST's points.
void computeFacetPlane(const int32_t* points, int32_t* facet);
void computeTexturedFacetPlane(const int32_t* points, int32_t* facet);

// Catmull-Rom weights (x 65536, truncated) of the previous, current, next and
// after-next key at fraction t (0..65535).
void keyFrameWeights(int32_t t, int32_t out[4]);

// Key count 1..16, positive duration, terminated names; false with the reason.
bool checkKeyFrameRecord(const int32_t* record, std::string& reason);
// Zeroes the run-time words (phase, base model, keys) of a record read from a file.
void resetKeyFrameRecord(int32_t* record);
// Frees the base model and the keys a record holds and zeroes their words.
void releaseKeyFrameModels(int32_t* record);
std::string keyFrameName(const int32_t* record, int index);

// The model table behind the handles.
int32_t* keyFrameModel(int32_t handle);
