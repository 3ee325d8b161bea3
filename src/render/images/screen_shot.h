#pragma once
// Saving the current frame: a numbered screen shot in the working folder, as
// an uncompressed 24-bit TGA at 16 and 32 bits a pixel or as a 256-colour
// PCX with the engine palette at 8 bits, a PNG, and the headerless 24-bit
// RAW of a 16- or 32-bit frame. Screen-shot files are written on disk, never looked
// up in the archives.
//
// TGA: the 18-byte header (no id, no colour map, type 2, width, height,
// 24 bits a pixel, descriptor 0x20: rows top down), then the rows from the
// top, each pixel blue, green, red; a channel byte is the channel's bits
// moved up to the top of the byte, the low bits of a 5- or 6-bit channel 0.
//
// PCX (version 5, 8 bits, one plane): a 128-byte header, the rows from the
// top with every byte of 0xC0 or more preceded by the count byte 0xC1 (no
// runs are formed), then the byte 12 and the 768 bytes of the palette. A
// 640 × 240 frame is stored as 640 × 480, every row twice.
//
// RAW: rows from the top, each pixel red, green, blue, a channel byte being
// the channel's value times its scale.
#include <cstdint>
#include <cstdio>

// Saves the frame as the first of "ZAV!0001.tga", "ZAV!0002.tga", ... (".pcx"
// below 16 bits a pixel) that does not exist yet.
void saveScreenShot();
// The frame as a TGA (only the header at 8 bits a pixel); the frame buffer
// and the renderer library's frame are locked while it is read.
void saveScreenRaw(const char* path);
// The frame as a PNG (an 8-bit frame in its palette's colours).
void saveScreenPng(const char* path);
// The frame as a PNG when the name ends in ".png" (in any case), else as a TGA.
void saveScreenFile(const char* path);
// At 16 and 32 bits a pixel the RAW of saveScreenRaw16 / 32; otherwise the PCX.
void saveScreenPCX(const char* path);
// The frame as a RAW named path with everything from its first '.' replaced
// by ".RAW".
void saveScreenRaw16(const char* path);
void saveScreenRaw32(const char* path);
// One encoded PCX row of the frame's width.
void writePCXRow(const uint8_t* row, FILE* file);
