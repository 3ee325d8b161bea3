#pragma once
// Surfaces that are graphic objects: GUISurface draws itself into a target
// surface at the rectangle its coordinate system gives, and GUIBitmap is
// such a surface loaded from a 24-bit BMP map image. PUICoordinateSystem
// answers every object's bounds with one stored rectangle.
#include <cstdint>
#include <cstdio>

#include "shell/ui/ui_surface.h"

class PUICoordinateSystem : public CUICoordinateSystem {
public:
    bool GetBounds(CUISurface* target, CUIGraphicObject* object, SUIRect& bounds, SUIRect& wrap) override;
    void SetBounds(const SUIRect& bounds) { mBounds = bounds; }
    const SUIRect& GetStoredBounds() const { return mBounds; }

private:
    SUIRect mBounds;
};

class GUISurface : public CUISurface, public CUIGraphicObject {
public:
    explicit GUISurface(CUICoordinateSystem* system = nullptr) : CUIGraphicObject(system) {}
    // Copies its pixels into the target at the rectangle.
    void DrawAt(CUISurface* target, const SUIRect& rect) override;
};

class GUIBitmap : public GUISurface {
public:
    // The largest image taken, in pixels (width x height).
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;

    explicit GUIBitmap(CUICoordinateSystem* system = nullptr) : GUISurface(system) {}

    // Opens the name through the archive file system (no folder), loads it
    // and closes it; a name that does not open leaves no pixels.
    void LoadFile(const char* name);
    // Reads a BMP from the file's position: a "BM" file header, a 40-byte
    // info header of an uncompressed 24-bit image, rows from the header's
    // pixel offset. The pixels become 1-5-5-5, top row first. Raises (text)
    // "The map image file is not of the correct format." for a damaged or
    // short file, "The map image file is compressed.  Compression is not
    // supported..", "The map image is not in 24-bit format." and "Cannot
    // create a cache for the image."; the old pixels are gone either way.
    void Load(FILE* file);
};
