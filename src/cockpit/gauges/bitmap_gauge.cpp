/*
 * Reads, loads and draws a gauge's background and overlay pictures. ReadTag only collects names
 * and offsets; EndRead then turns them into bitmaps and the overlay's edge list. SetBrightness
 * sets the level both pictures are drawn with, and CGauge::Draw calls DrawBackground and
 * DrawOverlay before and after the needles. A picture that fails to load stays empty and is
 * skipped when drawing.
 */
#include "cockpit/gauges/bitmap_gauge.h"

#include <algorithm>
#include <string>

#include "cockpit/art/needle.h"
#include "cockpit/gauges/gauge_panel.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "render/files/art_files.h"
#include "render/files/data_files.h"
#include "render/images/raw_art.h"

namespace {

// The picture's top-left width × height pixels (inclusive corners), cut to
// the picture; false when nothing is left.
bool regionOf(const CPackedBitmap& picture, int32_t width, int32_t height, int32_t& right, int32_t& bottom)
{
    // The corners are inclusive: a gauge 64 wide over a picture 50 wide gives right = 49. A width
    // of zero gives -1, which the test below refuses.
    right = std::min(width, picture.width()) - 1;
    bottom = std::min(height, picture.height()) - 1;
    return !picture.isEmpty() && right >= 0 && bottom >= 0;
}

} // namespace

CBitmapGauge::~CBitmapGauge() = default;

int CBitmapGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bmap':
    case 'imag':
        // The stream holds the name, then x, then y. ReadSafeName empties an unsafe name, so no
        // picture is loaded for it.
        ReadSafeName(stream, mBitmapName, "bitmap");
        mBitmapX = ReadCoordinate(stream);
        mBitmapY = ReadCoordinate(stream);
        return kTagHandled;
    case 'over':
        ReadSafeName(stream, mOverlayName, "overlay");
        mOverlayX = ReadCoordinate(stream);
        mOverlayY = ReadCoordinate(stream);
        return kTagHandled;
    default:
        return CGauge::ReadTag(tag, stream);
    }
}

std::string loadPicture(CPackedBitmap& picture, const VRKStr& name, const char* what)
{
    // Freed before the name is tested, so that reading again without a name leaves no earlier
    // picture behind.
    picture.free();
    if (name.getLength() == 0) return {};
    try {
        picture.loadPBM(name.getText(), true);
    } catch (const VRK_BasicException&) {
        picture.free();
        return std::string(what) + " \"" + name.getText() + "\" cannot be read";
    }
    return {};
}

void CBitmapGauge::LoadPicture(CPackedBitmap& picture, const VRKStr& name)
{
    if (const std::string fault = loadPicture(picture, name); !fault.empty()) ReportOnce(fault);
}

int CBitmapGauge::EndRead()
{
    // The base result is returned whatever happens to the pictures, so a missing picture is
    // reported but does not fail the gauge.
    const int result = CGauge::EndRead();
    LoadPicture(mBitmap, mBitmapName);
    LoadPicture(mOverlay, mOverlayName);
    mOverlayEdges.edges.clear();
    if (!mOverlay.isEmpty()) {
        const std::string edges = withExtension(mOverlayName.getText(), ".AAI");
        // A negative size means there is no edge file, which is allowed and not reported; only a
        // file that exists and fails to load is.
        if (dataFileSize(kegMakePath(kArtFolder, edges.c_str()).c_str()) >= 0) {
            try {
                loadEdgeList(edges.c_str(), mOverlayEdges);
            } catch (const VRK_BasicException&) {
                ReportOnce(std::string("Gauge edge list \"") + edges + "\" cannot be read");
                // Drops the edges read before the failure, so that no partial list is drawn.
                mOverlayEdges.edges.clear();
            }
        }
    }
    return result;
}

void CBitmapGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    if (mBitmapName.getLength() > 0) addArtFiles(mBitmapName.getText(), files);
    if (mOverlayName.getLength() > 0) addArtFiles(mOverlayName.getText(), files);
}

void CBitmapGauge::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    const float level = IsLit() ? GetBrightness() : brightness;
    if (!mBitmap.isEmpty()) mBitmap.setBrightness(level);
    if (!mOverlay.isEmpty()) mOverlay.setBrightness(level);
}

void CBitmapGauge::DrawBackground()
{
    const int32_t x = mX + mDrawOffsetX + mBitmapX;
    const int32_t y = mY + mDrawOffsetY + mBitmapY;
    int32_t right = 0, bottom = 0;
    if (IsLit()) {
        // The panel under the gauge is redrawn through the mask first, because the picture goes on
        // top of it.
        if (mMask) ApplyLightingHere();
        if (!regionOf(mBitmap, mWidth, mHeight, right, bottom)) return;
        if (mMask) mBitmap.drawMasked(x, y, 0, 0, right, bottom, *mMask, 0, 0);
        else mBitmap.drawRegion(x, y, 0, 0, right, bottom);
        return;
    }
    if (regionOf(mBitmap, mWidth, mHeight, right, bottom)) mBitmap.drawRegion(x, y, 0, 0, right, bottom);
}

void CBitmapGauge::DrawOverlay()
{
    if (mOverlay.isEmpty()) return;
    const int32_t x = mX + mDrawOffsetX + mOverlayX;
    const int32_t y = mY + mDrawOffsetY + mOverlayY;
    const int32_t right = mOverlay.width() - 1;
    const int32_t bottom = mOverlay.height() - 1;
    if (IsLit() && mMask && mOverlayX == 0 && mOverlayY == 0) {
        mOverlay.drawMasked(x, y, 0, 0, right, bottom, *mMask, 0, 0);
    } else {
        // Drawn without the mask, the overlay takes the ambient light in place of the level
        // SetBrightness gave it. This also happens on a lit gauge when the overlay has an offset.
        mOverlay.setBrightness(GetAmbientLight());
        mOverlay.drawRegion(x, y, 0, 0, right, bottom);
    }
    // When the picture has a scaled palette, its edges are drawn in that palette, so that the rim
    // matches the picture as drawn.
    if (mOverlay.scaledPalette()) drawEdgeListInPalette(mOverlay, mOverlay.scaledPalette(), x, y, mOverlayEdges);
    else drawEdgeList(mOverlay, x, y, mOverlayEdges.edges.data(), mOverlayEdges.count());
}
