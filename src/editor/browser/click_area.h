#pragma once
// A tagged rectangle of a window that reacts to the mouse: the rectangle is
// given in the window's coordinates and moved by the area's offset (the
// window's place on the screen) before a point is tested, edges included.
#include "foundation/streams/tag.h"

#include <cstdint>

class CEditorClickArea {
public:
    explicit CEditorClickArea(STag tag) : mTag(tag) {}

    void SetRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        mX0 = x0;
        mY0 = y0;
        mX1 = x1;
        mY1 = y1;
    }
    void SetOffset(int32_t x, int32_t y)
    {
        mOffsetX = x;
        mOffsetY = y;
    }
    bool IsHit(int32_t x, int32_t y) const
    {
        return x >= mX0 + mOffsetX && x <= mX1 + mOffsetX && y >= mY0 + mOffsetY && y <= mY1 + mOffsetY;
    }
    STag GetTag() const { return mTag; }
    int32_t Left() const { return mX0; }
    int32_t Top() const { return mY0; }
    int32_t Right() const { return mX1; }
    int32_t Bottom() const { return mY1; }

private:
    STag mTag;
    int32_t mX0 = 0, mY0 = 0, mX1 = 0, mY1 = 0;
    int32_t mOffsetX = 0, mOffsetY = 0;
};
