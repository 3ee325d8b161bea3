#pragma once
// CClickArea: a hot spot of a gauge or a window (a knob, a button, a switch
// position, a line of a pilot window). It answers whether a point lies in
// its rectangle, can say where inside itself a point lies, and carries an
// optional picture (a packed-bitmap set with a current frame), an optional
// mouse cursor and an optional help text.
//
// The rectangle is relative to an offset (the owner's position, set after
// reading and whenever the owner moves) and its edges count as inside, so
// 'rect' 0 0 10 10 covers 11 by 11 points. Areas are read as objects of
// their own inside their owner's description:
//   'rect' left, top, right, bottom   'bmap' art name of the set
//   'curs' cursor name                'help' help text   'offs' offset x, y
//
// The pictures come from the cockpit's packed-bitmap manager, which lives
// above this layer: the cockpit installs the look-up (setClickAreaBitmapSets);
// without it an area has no picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"
#include "foundation/text/vrk_str.h"

class CEventHandler;
class CMouseCursor;
class CPackedBitmapSet;
class StringList;

class CClickArea : public CStreamableObject {
public:
    CClickArea() = default;
    explicit CClickArea(STag id) : mId(id) {}
    CClickArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : mLeft(left), mTop(top), mRight(right), mBottom(bottom)
    {
    }
    // A window's area: a tag, a rectangle and the window's data of the area
    // (a frequency of the window's own copy, a checklist entry).
    CClickArea(STag id, int32_t left, int32_t top, int32_t right, int32_t bottom, void* data = nullptr)
        : mId(id), mLeft(left), mTop(top), mRight(right), mBottom(bottom), mData(data)
    {
    }
    ~CClickArea() override;
    CClickArea(const CClickArea&) = default;
    CClickArea& operator=(const CClickArea&) = default;

    // Fetches the set of the bitmap name and the cursor of the cursor name.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    virtual void SetFlag(int32_t flag) { mFlag = flag; }
    virtual int32_t GetFlag() { return mFlag; }
    virtual void SetValue(int32_t value) { mValue = value; }
    virtual int32_t GetValue() { return mValue; }

    // Hit tests take the point in the offset's coordinates.
    bool IsHit(int32_t x, int32_t y) const;
    // IsHit limited to the rows from the top to (top + bottom) / 2.
    bool IsHitUpperHalf(int32_t x, int32_t y) const;
    // Where a hit point lies: 0 at the left or top edge, 1 at the right or
    // bottom edge. A miss leaves both as they were; an area of no width (or
    // height) gives 0 for that axis.
    void GetRelativePosition(int32_t x, int32_t y, float& fx, float& fy) const;
    // x less the area's vertical centre line (integer halves, toward zero).
    int32_t GetCentreOffset(int32_t x) const;

    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Moves the top-left corner; with a picture the area takes the frames'
    // common size, else it shrinks to the point.
    void SetPosition(int32_t x, int32_t y);
    void SetOffset(int32_t x, int32_t y)
    {
        mOffsetX = x;
        mOffsetY = y;
    }
    // The set of the art name; the bitmap name stays as it was.
    void SetBitmap(const char* name);
    // An index outside the frames selects frame 0. Nothing without a set.
    void SetFrame(int32_t index);
    // Returns the frame count.
    int32_t NextFrame();
    void PrevFrame();
    int32_t GetFrameCount() const;
    int32_t GetFrame() const { return mFrame; }
    // Draws frame index (the current one when negative) with its top-left
    // at (x + left, y + top); an index past the frames draws nothing.
    void Draw(int32_t x, int32_t y, int32_t index) const;
    void DrawAtOffset(int32_t index) const { Draw(mOffsetX, mOffsetY, index); }
    void SetBrightness(float brightness);
    int GetHelpText(VRKStr& text) const;
    // Shows the cursor on behalf of the handler; 0 without a cursor.
    int SetMouseCursor(CEventHandler* handler) const;
    int ShowCursor() const;
    void CollectArtFiles(StringList& files) const;
    void CollectCursorFiles(StringList& files) const;
    // The rectangle, picture, cursor, offset and help text of other; the
    // identifier, frame, flag, value and data stay.
    void CopyFrom(const CClickArea& other);

    STag GetTag() const { return mId; }
    void* GetData() const { return mData; }
    void SetData(void* data) { mData = data; }
    int32_t Left() const { return mLeft; }
    int32_t Top() const { return mTop; }
    int32_t Right() const { return mRight; }
    int32_t Bottom() const { return mBottom; }
    int32_t OffsetX() const { return mOffsetX; }
    int32_t OffsetY() const { return mOffsetY; }
    CPackedBitmapSet* GetBitmapSet() const { return mBitmapSet; }
    const VRKStr& GetBitmapName() const { return mBitmapName; }
    CMouseCursor* GetCursor() const { return mCursor; }
    const VRKStr& GetCursorName() const { return mCursorName; }

private:
    STag mId;
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mRight = 0;
    int32_t mBottom = 0;
    CPackedBitmapSet* mBitmapSet = nullptr;  // owned by the packed-bitmap manager
    VRKStr mBitmapName;
    int32_t mFrame = 0;
    CMouseCursor* mCursor = nullptr;  // owned by the cursor manager
    VRKStr mCursorName;
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    int32_t mFlag = 0;
    int32_t mValue = 0;
    VRKStr mHelpText;
    void* mData = nullptr;
};

using CClickAreaList = std::vector<std::unique_ptr<CClickArea>>;

// Walks a click-area list in order: Reset, then Next until IsDone.
class CClickAreaIter {
public:
    explicit CClickAreaIter(const CClickAreaList& list) : mList(&list) {}
    void Reset() { mPosition = 0; }
    bool IsDone() const { return mPosition >= mList->size(); }
    // The next area, or null past the end.
    CClickArea* Next() { return IsDone() ? nullptr : (*mList)[mPosition++].get(); }

private:
    const CClickAreaList* mList;
    size_t mPosition = 0;
};

// The first area of the list the point hits, or null.
CClickArea* FindClickArea(const CClickAreaList& areas, int32_t x, int32_t y);

// The look-up of click-area pictures by art name (null: none).
using ClickAreaBitmapSets = CPackedBitmapSet* (*)(const char* name);
// Installs it (null: none) and returns the one it replaces.
ClickAreaBitmapSets setClickAreaBitmapSets(ClickAreaBitmapSets lookup);
