#pragma once
// A mouse cursor: a packed picture with its hot spot that the engine draws
// into the frame buffer in full screen (mode 1), or that becomes the system
// cursor over the window (mode 2).
#include "render/packed_bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

class CMouseCursor {
public:
    static constexpr int32_t kModeEngine = 1;
    static constexpr int32_t kModeSystem = 2;

    CMouseCursor() = default;
    virtual ~CMouseCursor() = default;
    CMouseCursor(const CMouseCursor&) = delete;
    CMouseCursor& operator=(const CMouseCursor&) = delete;

    // Draws the picture with its hot spot at (x, y), clipped to the clip
    // window, index 0 transparent; only in mode 1.
    virtual void Draw(int32_t x, int32_t y);
    // Mode 2 shows the cursor over the window at once: its picture when it
    // names a resource, else the arrow.
    virtual void SetMode(int32_t mode);
    virtual void OnBeforeDraw(int32_t /*x*/, int32_t /*y*/) {}

    // Takes a picture; the cursor's size becomes the picture's.
    void SetImage(std::unique_ptr<CPackedBitmap> image);
    CPackedBitmap* image() const { return mImage.get(); }

    std::string name;
    std::string imageName;
    std::string resourceName;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    int32_t mode = kModeEngine;

private:
    std::unique_ptr<CPackedBitmap> mImage;
};
