#pragma once
// The innermost loops of the software renderer: the span fillers, which draw
// one row of a polygon between a left and a right edge, and the clears of the
// frame buffer, the depth buffer and the clip window.
#include <cstdint>

struct SEdge;

using SpanRoutine = void (*)(int row, const SEdge& left, const SEdge& right);

// Four routines, chosen per facet by MMX support and the frame's depth: the
// MMX ones shade, fog and blend; the plain ones draw texels or the flat colour
// only, and nothing at all for translucent spans.
void spanFill32MMX(int row, const SEdge& left, const SEdge& right);
void spanFill16MMX(int row, const SEdge& left, const SEdge& right);
void spanFill32(int row, const SEdge& left, const SEdge& right);
void spanFill16(int row, const SEdge& left, const SEdge& right);
// Palette-index frames: light, fog and translucency through the colour tables.
void spanFill8MMX(int row, const SEdge& left, const SEdge& right);
void spanFill8(int row, const SEdge& left, const SEdge& right);

extern SpanRoutine gSpanRoutine;
void selectSpanRoutine();
void callSpanFiller(int row, const SEdge& left, const SEdge& right);

void clearFrameBuffer();
void clearZBufferRows();
void clearWindow(int32_t colour);

// Translucent bitmap rows: destination pixels, source palette indices, one
// opacity byte a pixel, the opacity scale, the count.
void blendRow32(uint32_t* destination, const uint8_t* source, const uint8_t* opacity, int32_t scale, int count);
void blendRow16(uint16_t* destination, const uint8_t* source, const uint8_t* opacity, int32_t scale, int count);
