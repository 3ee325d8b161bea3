#pragma once
// CClickArea: a rectangle of a pilot window that answers the mouse, with an
// identifier tag and a value that tells the window what was hit (a frequency
// of the window's own copy, a checklist entry). The rectangle is relative to
// an offset (the window's corner for areas that follow the window, else 0)
// and its edges count as inside. The cockpit's panels will bring a richer
// click area with its own art; these windows and the editor's model browser
// need only this much.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/streams/tag.h"

class CClickArea {
public:
    CClickArea() = default;
    explicit CClickArea(STag tag) : mTag(tag) {}
    CClickArea(STag tag, int32_t left, int32_t top, int32_t right, int32_t bottom, void* value = nullptr)
        : mTag(tag), mLeft(left), mTop(top), mRight(right), mBottom(bottom), mValue(value)
    {
    }

    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        mLeft = left;
        mTop = top;
        mRight = right;
        mBottom = bottom;
    }
    void SetOffset(int32_t x, int32_t y)
    {
        mOffsetX = x;
        mOffsetY = y;
    }
    // The point in the coordinates the offset is given in.
    bool IsHit(int32_t x, int32_t y) const
    {
        x -= mOffsetX;
        y -= mOffsetY;
        return x >= mLeft && x <= mRight && y >= mTop && y <= mBottom;
    }

    STag GetTag() const { return mTag; }
    void* GetValue() const { return mValue; }
    void SetValue(void* value) { mValue = value; }
    int32_t Left() const { return mLeft; }
    int32_t Top() const { return mTop; }
    int32_t Right() const { return mRight; }
    int32_t Bottom() const { return mBottom; }
    int32_t OffsetX() const { return mOffsetX; }
    int32_t OffsetY() const { return mOffsetY; }

private:
    STag mTag;
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mRight = -1;
    int32_t mBottom = -1;
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    void* mValue = nullptr;
};

using CClickAreaList = std::vector<std::unique_ptr<CClickArea>>;

// The first area of the list the point hits, or null.
inline CClickArea* FindClickArea(const CClickAreaList& areas, int32_t x, int32_t y)
{
    for (const std::unique_ptr<CClickArea>& area : areas)
        if (area->IsHit(x, y)) return area.get();
    return nullptr;
}
