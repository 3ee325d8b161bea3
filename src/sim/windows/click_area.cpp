/*
 * Answers point queries for rectangular hot spots and draws their pictures. ReadTag only stores
 * what the description gives; EndRead then turns the bitmap name into a set through the installed
 * look-up and the cursor name into a cursor through the cursor manager. The look-up must be in
 * place before that, because an area fetches its set once and keeps the pointer. Hit tests
 * subtract the offset from the point, whereas Draw adds the rectangle's corner to an origin the
 * caller passes. Sets and cursors are borrowed, so copied areas share them.
 */
#include "sim/windows/click_area.h"

#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "render/files/art_files.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "scenery/objects/model_object.h"
#include "shell/windows/cursor_manager.h"
#include "shell/windows/mouse_cursor.h"
#include "sim/situation.h"

namespace {

ClickAreaBitmapSets gClickAreaBitmapSets = nullptr;

// A name from a description that is opened below a folder: an unsafe one is
// reported and read as empty.
void readSafeName(CStream& stream, VRKStr& name, const char* what)
{
    stream.ReadString(name);
    // An empty name passes without a message, since it simply means no picture or cursor.
    if (name.getLength() == 0 || isSafeDataFileName(name.getText())) return;
    std::fprintf(stderr, "Click area: the %s name \"%s\" is not a file name inside the data folders; it is ignored.\n",
        what, name.getText());
    // With the name cleared, EndRead sees length 0 and skips the fetch, while the rest of the
    // description still reads.
    name.clear();
}

}  // namespace

ClickAreaBitmapSets setClickAreaBitmapSets(ClickAreaBitmapSets lookup)
{
    ClickAreaBitmapSets previous = gClickAreaBitmapSets;
    // Areas that already hold a set keep it; only later SetBitmap calls use the new look-up.
    gClickAreaBitmapSets = lookup;
    return previous;
}

CClickArea* FindClickArea(const CClickAreaList& areas, int32_t x, int32_t y)
{
    // List order decides between overlapping areas. Edges count as inside, so areas spanning 0 to
    // 10 and 10 to 20 both contain 10 and the earlier one wins.
    for (const std::unique_ptr<CClickArea>& area : areas)
        if (area->IsHit(x, y)) return area.get();
    return nullptr;
}

CClickArea::~CClickArea() = default;

int CClickArea::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'rect':
        stream.ReadInt(mLeft);
        stream.ReadInt(mTop);
        stream.ReadInt(mRight);
        stream.ReadInt(mBottom);
        return kTagHandled;
    case 'bmap': readSafeName(stream, mBitmapName, "bitmap"); return kTagHandled;
    case 'curs': readSafeName(stream, mCursorName, "cursor"); return kTagHandled;
    case 'help':
        stream.ReadString(mHelpText);
        // The text read is the key of the message look-up; its result replaces it here, so
        // GetHelpText needs no further look-up.
        mHelpText = lookupMessage(mHelpText.getText());
        return kTagHandled;
    case 'offs':
        stream.ReadInt(mOffsetX);
        stream.ReadInt(mOffsetY);
        return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

// Works from the stored names, so the order of the tags in the description does not matter. A name
// of length 0 leaves the pointer as it was.
int CClickArea::EndRead()
{
    if (mBitmapName.getLength() > 0) SetBitmap(mBitmapName.getText());
    if (mCursorName.getLength() > 0) {
        try {
            mCursor = gCursorManager.GetCursor(mCursorName.getText());
        } catch (const VRK_BasicException& error) {
            // A cursor that does not load leaves the area without one.
            std::fprintf(stderr, "Click area cursor \"%s\": %s\n", mCursorName.getText(), error.getMessage());
            mCursor = nullptr;
        }
    }
    return 0;
}

bool CClickArea::IsHit(int32_t x, int32_t y) const
{
    // In 64 bits: an offset near the ends of the range must not wrap.
    const int64_t px = static_cast<int64_t>(x) - mOffsetX;
    const int64_t py = static_cast<int64_t>(y) - mOffsetY;
    // With offset 100 and edges 0 and 10, x from 100 to 110 hits. A rectangle whose right is less
    // than its left is never hit.
    return px >= mLeft && px <= mRight && py >= mTop && py <= mBottom;
}

bool CClickArea::IsHitUpperHalf(int32_t x, int32_t y) const
{
    const int64_t px = static_cast<int64_t>(x) - mOffsetX;
    const int64_t py = static_cast<int64_t>(y) - mOffsetY;
    // Top 0 and bottom 10 give middle 5, so rows 0 to 5 count as the upper half, six of the
    // eleven.
    const int64_t middle = (static_cast<int64_t>(mTop) + mBottom) / 2;
    return px >= mLeft && px <= mRight && py >= mTop && py <= middle;
}

void CClickArea::GetRelativePosition(int32_t x, int32_t y, float& fx, float& fy) const
{
    // Past this test the width and height cannot be negative and the results lie between 0 and 1.
    // With offset 100, left 10 and right 30, x = 115 gives 5 / 20 = 0.25.
    if (!IsHit(x, y)) return;
    const int64_t width = static_cast<int64_t>(mRight) - mLeft;
    const int64_t height = static_cast<int64_t>(mBottom) - mTop;
    fx = width == 0 ? 0.0f
                    : static_cast<float>(static_cast<double>(static_cast<int64_t>(x) - mOffsetX - mLeft) /
                          static_cast<double>(width));
    fy = height == 0 ? 0.0f
                     : static_cast<float>(static_cast<double>(static_cast<int64_t>(y) - mOffsetY - mTop) /
                           static_cast<double>(height));
}

int32_t CClickArea::GetCentreOffset(int32_t x) const
{
    // Offset 100, left 10 and right 15 put the centre at 112, so x = 110 returns -2.
    const int64_t centre = static_cast<int64_t>(mOffsetX) + (static_cast<int64_t>(mLeft) + mRight) / 2;
    return static_cast<int32_t>(static_cast<int64_t>(x) - centre);
}

void CClickArea::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    mLeft = left;
    mTop = top;
    mRight = right;
    mBottom = bottom;
}

void CClickArea::SetPosition(int32_t x, int32_t y)
{
    mLeft = x;
    mTop = y;
    mRight = x;
    mBottom = y;
    // A set whose frames differ has no common size: the area stays a point.
    if (mBitmapSet && mBitmapSet->numBitmaps() > 0 && mBitmapSet->commonXSize() > 0 &&
        mBitmapSet->commonYSize() > 0) {
        mRight = x + mBitmapSet->commonXSize();
        mBottom = y + mBitmapSet->commonYSize();
    }
}

void CClickArea::SetBitmap(const char* name)
{
    // Without a look-up or a name the earlier picture is dropped. The current frame is not reset,
    // so it can lie past the end of a smaller set.
    mBitmapSet = gClickAreaBitmapSets && name ? gClickAreaBitmapSets(name) : nullptr;
}

void CClickArea::SetFrame(int32_t index)
{
    if (!mBitmapSet) return;
    mFrame = index < 0 || index >= mBitmapSet->numBitmaps() ? 0 : index;
}

int32_t CClickArea::NextFrame()
{
    const int32_t count = GetFrameCount();
    ++mFrame;
    // Of three frames, 2 steps to 3 and wraps to 0. Without a set the count is 0, so the step from
    // 0 to 1 wraps straight back.
    if (mFrame >= count) mFrame = 0;
    return count;
}

void CClickArea::PrevFrame()
{
    --mFrame;
    if (mFrame < 0) {
        const int32_t count = GetFrameCount();
        // Stepping back from frame 0 of three gives 2; with no frames it stays at 0.
        mFrame = count > 0 ? count - 1 : 0;
    }
}

int32_t CClickArea::GetFrameCount() const
{
    return mBitmapSet ? mBitmapSet->numBitmaps() : 0;
}

void CClickArea::Draw(int32_t x, int32_t y, int32_t index) const
{
    if (!mBitmapSet || mBitmapSet->numBitmaps() == 0) return;
    const int32_t frame = index < 0 ? mFrame : index;
    // Also catches a current frame left over from a larger set.
    if (frame < 0 || frame >= mBitmapSet->numBitmaps()) return;
    const CPackedBitmap* bitmap = mBitmapSet->getBitmap(frame);
    if (!bitmap || bitmap->isEmpty()) return;
    const int64_t left = static_cast<int64_t>(x) + mLeft;
    const int64_t top = static_cast<int64_t>(y) + mTop;
    // A corner outside the 32-bit range skips the drawing, as the narrowing below would otherwise
    // put the picture somewhere else.
    if (left < INT32_MIN || left > INT32_MAX || top < INT32_MIN || top > INT32_MAX) return;
    bitmap->drawRegion(static_cast<int32_t>(left), static_cast<int32_t>(top), 0, 0, bitmap->width() - 1,
        bitmap->height() - 1);
}

void CClickArea::SetBrightness(float brightness)
{
    // The brightness is set on the shared set, so it also reaches other areas that point at it.
    if (mBitmapSet && mBitmapSet->numBitmaps() > 0) mBitmapSet->setBrightness(brightness);
}

int CClickArea::GetHelpText(VRKStr& text) const
{
    if (mHelpText.getLength() == 0) return 0;
    text = mHelpText;
    return 1;
}

int CClickArea::SetMouseCursor(CEventHandler* handler) const
{
    if (!mCursor) return 0;
    // The result is 1 even without a situation: it tells that the area has a cursor, not that one
    // was shown.
    if (gSituation) gSituation->ChooseCursor(mCursor, handler);
    return 1;
}

int CClickArea::ShowCursor() const
{
    if (!mCursor) return 0;
    if (gSituation) gSituation->SetCursor(mCursor);
    return 1;
}

void CClickArea::CollectArtFiles(StringList& files) const
{
    // Goes by the stored name, so a picture changed through SetBitmap is not reflected here.
    if (mBitmapName.getLength() > 0) addArtFiles(mBitmapName.getText(), files);
}

void CClickArea::CollectCursorFiles(StringList& files) const
{
    if (mCursor) mCursor->AddArtFiles(files);
}

void CClickArea::CopyFrom(const CClickArea& other)
{
    mLeft = other.mLeft;
    mTop = other.mTop;
    mRight = other.mRight;
    mBottom = other.mBottom;
    // Only the pointer is copied. The frame of this area stays and may be past the new set's end,
    // in which case Draw shows nothing for it until a valid frame is selected.
    mBitmapSet = other.mBitmapSet;
    mBitmapName = other.mBitmapName;
    mCursor = other.mCursor;
    mCursorName = other.mCursorName;
    mOffsetX = other.mOffsetX;
    mOffsetY = other.mOffsetY;
    mHelpText = other.mHelpText;
}
