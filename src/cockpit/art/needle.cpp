/*
 * Loads one needle's pre-rotated pictures and draws the one that matches an angle. ReadTag
 * collects names, sizes and angles, possibly through a separate data file; EndRead then turns the
 * base name into a bitmap set with optional edge lists and fills in what the description left out.
 * Draw asks FrameForAngle for a frame, places it by its pivot and lays the edges over it. Without
 * the set that EndRead fetches, Draw paints nothing. A problem that rules out correct drawing sets
 * mUnusable, after which FrameForAngle gives no frame.
 */
#include "cockpit/art/needle.h"

#include <cmath>
#include <cstring>
#include <string>

#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/panel_report.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "render/images/color_tables.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "render/images/raw_art.h"
#include "render/video/frame_buffer.h"
#include "scenery/objects/model_object.h"

namespace {

std::string needleLabel(STag id)
{
    return std::string("Needle '") + id.getText() + "'";
}

void addNeedleFile(StringList& files, const std::string& name)
{
    files.add(new VRKStr(name.c_str()));
}

}  // namespace

void drawEdgeListInPalette(const CPackedBitmap& bitmap, const uint8_t palette[768], int32_t x, int32_t y,
    const SEdgeList& edges)
{
    if (edges.count() == 0) return;
    // Only 16 and 32 bits a pixel need the palette swap; at other depths the edges are drawn with
    // the engine palette left as it is.
    if (gFrameBuffer.bitsPerPixel != 16 && gFrameBuffer.bitsPerPixel != 32) {
        drawEdgeList(bitmap, x, y, edges.edges.data(), edges.count());
        return;
    }
    // The blends of a true-colour screen look colours up in the engine
    // palette, which need not hold the picture's own.
    static_assert(sizeof gPalette == 768, "the engine palette is 256 three-byte colours");
    // The engine palette is global, so it is saved, replaced for this one draw and put back;
    // otherwise everything drawn later would take this picture's colours.
    PaletteEntry saved[256];
    std::memcpy(saved, gPalette, sizeof saved);
    std::memcpy(gPalette, palette, sizeof saved);
    drawEdgeList(bitmap, x, y, edges.edges.data(), edges.count());
    std::memcpy(gPalette, saved, sizeof saved);
}

CNeedle::CNeedle(STag id) : mId(id) {}

CNeedle::~CNeedle() = default;

void CNeedle::BeginRead() {}

VRKStr CNeedle::SafeName(const VRKStr& name, const char* tag) const
{
    // An empty name passes through without a report, since it just means that none was given.
    if (name.getLength() == 0 || isSafeDataFileName(name.getText())) return name;
    reportPanelProblem(needleLabel(mId) + ": the " + tag + " name \"" + name.getText() +
        "\" is not a file name inside the data folders; it is ignored.");
    return VRKStr();
}

int CNeedle::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'base': {
        VRKStr name;
        stream.ReadString(name);
        mBaseName = SafeName(name, "'base'");
        return kTagHandled;
    }
    case 'file':
        ReadFile(stream);
        return kTagHandled;
    case 'sizx': stream.ReadInt(mFrameWidth); return kTagHandled;
    case 'sizy': stream.ReadInt(mFrameHeight); return kTagHandled;
    case 'offx': stream.ReadInt(mPivotX); return kTagHandled;
    case 'offy': stream.ReadInt(mPivotY); return kTagHandled;
    case 'mind': stream.ReadDouble(mMinimumAngle); return kTagHandled;
    case 'maxd': stream.ReadDouble(mMaximumAngle); return kTagHandled;
    // This tag carries no value: its presence alone marks the needle as shared.
    case 'shar': mShared = 1; return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CNeedle::ReadFile(CStream& stream)
{
    VRKStr name;
    // The name is read before the nesting check, so that even a passed-over 'file' leaves the
    // stream at the next tag.
    stream.ReadString(name);
    // A description read through 'file' that names a file again would be
    // followed without end when it names itself: one level only.
    if (mReadingFile) {
        reportPanelProblem(needleLabel(mId) + ": the data file \"" + name.getText() +
            "\" is named inside a needle data file; it is passed over.");
        return;
    }
    mFileName = SafeName(name, "'file'");
    if (mFileName.getLength() == 0) return;
    CKegFileStream file("data", mFileName.getText(), "rb", stream.GetStreamTag(), true, kTextStream);
    // A file that does not open keeps the tags read so far.
    if (!file.IsOpen() || file.GetLength() == 0) return;
    mReadingFile = true;
    try {
        // The file's tags go through this same ReadTag, so they overwrite fields read before
        // 'file', and tags that follow it in the panel description overwrite them in turn.
        ReadObject(file, false);
    } catch (...) {
        // The flag must be cleared on a throw too, or a later 'file' tag of this needle would be
        // refused as nested.
        mReadingFile = false;
        throw;
    }
    mReadingFile = false;
}

void CNeedle::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The file first: on reading back, the fields written after it win over
    // what the file holds, as they did when they were read.
    if (mFileName.getLength() > 0) {
        stream.WriteTag('file', "-- Needle data file --");
        stream.WriteString(mFileName);
    }
    if (mBaseName.getLength() > 0) {
        stream.WriteTag('base', "-- Needle bitmap set --");
        stream.WriteString(mBaseName);
    }
    // Size and pivot are written even when still -1; on reading back, EndRead takes a negative
    // value as not given.
    stream.WriteTag('sizx', "-- Frame width --");
    stream.WriteInt(mFrameWidth);
    stream.WriteTag('sizy', "-- Frame height --");
    stream.WriteInt(mFrameHeight);
    stream.WriteTag('offx', "-- Pivot x --");
    stream.WriteInt(mPivotX);
    stream.WriteTag('offy', "-- Pivot y --");
    stream.WriteInt(mPivotY);
    stream.WriteTag('mind', "-- Minimum angle --");
    stream.WriteDouble(mMinimumAngle);
    stream.WriteTag('maxd', "-- Maximum angle --");
    stream.WriteDouble(mMaximumAngle);
    if (mShared) stream.WriteTag('shar', "-- Shared art --");
}

int CNeedle::EndRead()
{
    if (mBitmapSet || mBaseName.getLength() == 0) return 0;
    // The extension is dropped because the names built below add their own: a base of "dial.bmp"
    // leads to "dial.PBG" and "dial.AAI".
    mBaseName = withExtension(mBaseName.getText(), "").c_str();
    if (mBaseName.getLength() == 0) return 0;
    // The frame formula divides by 'maxd' and takes an integer remainder of
    // it: below 1 that is a division by zero.
    if (!std::isfinite(mMaximumAngle) || mMaximumAngle < 1.0 || !std::isfinite(mMinimumAngle)) {
        reportPanelProblem(needleLabel(mId) + ": the maximum angle ('maxd') must be a number of at least 1; the "
            "needle is not drawn.");
        // Loading goes on after this, so the set and its sizes are still filled in; the flag only
        // stops FrameForAngle and HasArt.
        mUnusable = true;
    }
    // Leaving here keeps mBitmapSet null, so a later EndRead tries again.
    if (!gPackedBitmapManager) return 0;
    const std::string setName = std::string(mBaseName.getText()) + ".PBG";
    mBitmapSet = gPackedBitmapManager->GetBitmapSet(setName.c_str());
    mFrameCount = mBitmapSet->numBitmaps();
    // One missing dimension replaces both: 'sizx' 40 without 'sizy' takes width and height from
    // the set.
    if (mFrameWidth < 0 || mFrameHeight < 0) {
        mFrameWidth = mBitmapSet->commonXSize();
        mFrameHeight = mBitmapSet->commonYSize();
        // Frames of differing sizes give no size to draw; an empty set is
        // drawn as nothing anyway.
        if (mBitmapSet->numBitmaps() > 0 && (mFrameWidth <= 0 || mFrameHeight <= 0)) {
            reportPanelProblem(needleLabel(mId) + ": the frames of \"" + setName +
                "\" differ in size and the needle gives none ('sizx', 'sizy'); the needle is not drawn.");
            mUnusable = true;
        }
    }
    // Must follow the frame size, which it halves in whole pixels: a width of 65 gives pivot 32.
    // Each axis falls back on its own.
    if (mPivotX < 0) mPivotX = mFrameWidth / 2;
    if (mPivotY < 0) mPivotY = mFrameHeight / 2;
    mEdgeLists.clear();
    const int32_t count = mBitmapSet->numBitmaps();
    const std::string edgeName = std::string(mBaseName.getText()) + ".AAI";
    if (count > 0 && edgeListFileMatches(edgeName.c_str(), count)) {
        // The lists are loaded into a local vector and moved over only on success, so a failed
        // load leaves mEdgeLists empty and the needle is drawn without its edges.
        std::vector<SEdgeList> lists(static_cast<size_t>(count));
        try {
            loadEdgeLists(edgeName.c_str(), lists.data(), count);
            mEdgeLists = std::move(lists);
        } catch (const VRK_BasicException& error) {
            reportPanelProblem(needleLabel(mId) + ": " + error.getMessage());
        }
    }
    return 0;
}

bool CNeedle::HasArt() const
{
    return mBaseName.getLength() > 0 && !mUnusable;
}

int32_t CNeedle::GetFrameCount() const
{
    return static_cast<int32_t>(mFrameCount);
}

void CNeedle::SetBrightness(float brightness)
{
    if (mBitmapSet) mBitmapSet->setBrightness(brightness);
}

int32_t CNeedle::FrameForAngle(double angle) const
{
    if (mUnusable || !std::isfinite(angle) || !std::isfinite(mMaximumAngle) || mMaximumAngle < 1.0) return -1;
    // Whole degrees; an angle at or past the end goes round by the integer
    // remainder. Kept in doubles so that no angle overflows an integer.
    double a = std::trunc(angle);
    // With a maximum of 360, 367.8 has become 367 and wraps to 7; 72 frames then give 72 / 360 * 7
    // = 1.4, frame 1. Negative angles are not wrapped.
    if (a >= mMaximumAngle) a = std::fmod(a, std::trunc(mMaximumAngle));
    // The minimum is tested after the wrap: with a minimum of 10 and a maximum of 360, an angle of
    // 365 becomes 5 and shows nothing.
    if (a < mMinimumAngle || a >= mMaximumAngle) return -1;
    double frame = std::trunc(mFrameCount / mMaximumAngle * a);
    // Keeps a product at or past the end on the last frame. For an empty set this gives -1, which
    // the next test rejects.
    if (frame >= mFrameCount) frame = mFrameCount - 1;
    // A negative 'mind' lets a negative angle get here.
    if (frame < 0 || frame >= mFrameCount) return -1;
    return static_cast<int32_t>(frame);
}

void CNeedle::Draw(int32_t x, int32_t y, double angle)
{
    if (!mBitmapSet || mFrameWidth <= 0 || mFrameHeight <= 0) return;
    const int32_t frame = FrameForAngle(angle);
    if (frame < 0 || frame >= mBitmapSet->numBitmaps()) return;
    const CPackedBitmap* bitmap = mBitmapSet->getBitmap(frame);
    if (!bitmap) return;
    // The subtraction is done in 64 bits, as a position near the end of the int32_t range could
    // overflow; a corner that does not fit back is not drawn.
    const int64_t left = static_cast<int64_t>(x) - mPivotX;
    const int64_t top = static_cast<int64_t>(y) - mPivotY;
    if (left < INT32_MIN || left > INT32_MAX || top < INT32_MIN || top > INT32_MAX) return;
    // The last two arguments are the last column and row, not a size: a 64-pixel frame runs from 0
    // to 63.
    bitmap->drawRegion(static_cast<int32_t>(left), static_cast<int32_t>(top), 0, 0, mFrameWidth - 1,
        mFrameHeight - 1);
    // The edges go on after the picture they smooth, in the set's scaled palette. An empty
    // mEdgeLists fails this test for every frame.
    if (static_cast<size_t>(frame) < mEdgeLists.size())
        drawEdgeListInPalette(*bitmap, mBitmapSet->scaledPalette(), static_cast<int32_t>(left),
            static_cast<int32_t>(top), mEdgeLists[static_cast<size_t>(frame)]);
}

void CNeedle::CollectArtFiles(StringList& files) const
{
    // A needle lists its files either here or in CollectSharedFiles, depending on mShared, so the
    // two calls together name them once.
    if (mShared) return;
    if (mBaseName.getLength() > 0) {
        const std::string base = mBaseName.getText();
        addNeedleFile(files, "art\\" + base + ".PBG");
        addNeedleFile(files, "art\\" + base + ".ACT");
        // The edge file is optional and is listed only when it exists, whereas CollectSharedFiles
        // lists it without looking.
        if (kegFileExists("art", (base + ".AAI").c_str())) addNeedleFile(files, "art\\" + base + ".AAI");
    }
    if (mFileName.getLength() > 0) addNeedleFile(files, std::string("data\\") + mFileName.getText());
}

void CNeedle::CollectSharedFiles(StringList& files) const
{
    if (!mShared) return;
    if (mBaseName.getLength() > 0) {
        const std::string base = mBaseName.getText();
        addNeedleFile(files, "art\\" + base + ".PBG");
        addNeedleFile(files, "art\\" + base + ".ACT");
        addNeedleFile(files, "art\\" + base + ".AAI");
    }
    if (mFileName.getLength() > 0) addNeedleFile(files, std::string("data\\") + mFileName.getText());
}
