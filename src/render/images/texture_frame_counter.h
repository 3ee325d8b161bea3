#pragma once
// How many textures the texture cache has read from their files since the
// situation's frame began: the frame resets it, each load counts one.
#include <cstdint>

uint32_t texturesLoadedThisFrame();
void resetTextureFrameCounter();
