#pragma once
// The key-frame model builder: writes a small model file that names two to
// sixteen existing models of the models folder as the frames of an
// animation, and optionally moves the frames so that one vertex stays put.
#include <cstdint>

// The key-frame file: the model group record (kind, 0, frame count, time per
// frame in 16.16 seconds, 8 zero bytes), 20 name fields of 16 bytes and the
// end record.
inline constexpr int kKeyFrameFileBytes = 348;
inline constexpr int kKeyFrameNameFields = 20;
inline constexpr int kKeyFrameNameBytes = 16;
inline constexpr int kKeyFrameNamesAt = 24;

void buildKeyFrameModel();
// Asks for the common vertex and rewrites frames 1.. of the key-frame file
// image `header` so that it matches frame 0's.
void alignKeyFrames(const uint8_t* header);

// The first vertex (three int32 words) of a model's vertex-list record;
// raises "Can't find vlist" when the list ends first.
int32_t* findVertexList(int32_t* model);
int32_t vertexListCount(int32_t* model);
// Moves every vertex so that vertex `index` lands on the target point.
void moveVertexList(int32_t* model, const int32_t target[3], int32_t index);
