#pragma once
// Video modes: a window on the desktop, a full-screen mode set through the
// display settings, a full-screen mode of the flip-chain layer
// (full_screen_video.h), or a mode of the renderer library. Whatever the
// display mode, the engine's frame buffer has one of eight standard formats;
// activating a mode also picks that format.
#include <cstdint>

// The standard frame-buffer formats, in table order.
struct SFrameFormat {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
};
inline constexpr int kStandardFormatCount = 8;
inline constexpr SFrameFormat kStandardFormats[kStandardFormatCount] = {
    {1024, 768, 32}, {1024, 768, 16}, {800, 600, 32}, {800, 600, 16},
    {832, 624, 32},  {832, 624, 16},  {640, 480, 32}, {640, 480, 16},
};
// The table index of the format for a mode of this size and depth: an equal
// entry, else the lowest-index entry of the same width, else 7.
int standardFormatFor(int32_t width, int32_t height, int32_t bitsPerPixel);
bool isStandardFormat(int32_t width, int32_t height, int32_t bitsPerPixel);

// Mode flags: the kind in the low byte, the driver in bits 16 and 17.
enum : uint32_t {
    kModeKindDesktop = 0,
    kModeKindFullScreen = 2,
    kModeDirectDraw = 0x10000,
    kModeRendererLibrary = 0x20000,
};

// What the layers above supply: refitting the main frame after a display
// change, and the UI controller's switch from a full-screen game mode to its
// window mode. Unset hooks do nothing.
struct SVideoModeHooks {
    void (*fitMainFrame)() = nullptr;
    void (*leaveGameModeForDialog)() = nullptr;
};
extern SVideoModeHooks gVideoModeHooks;

// Whether the engine runs in a window (no full-screen flip chain), as the
// last activated mode recorded.
extern bool gEngineInWindow;

class CVideoMode {
public:
    CVideoMode(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags);
    CVideoMode(const CVideoMode&) = delete;
    CVideoMode& operator=(const CVideoMode&) = delete;

    // Switches to this mode from previous; false (the frame buffer keeps its
    // format) when the display cannot be set.
    virtual bool activate(CVideoMode* previous);
    virtual void deactivate(CVideoMode* next);
    virtual ~CVideoMode();
    // Sets the frame buffer to the standard format of this mode's size at a
    // depth (0: the mode's own).
    virtual void setFrameBufferFor(int32_t bitsPerPixel);
    // Sets the display; the base sets nothing and succeeds.
    virtual bool setDisplayMode();

    // The same mode, or the same size, depth and driver (the kind is not compared).
    bool compare(const CVideoMode& other) const;

    bool isActive() const { return mActive != 0; }
    // Marks the mode active without switching (the display already runs in it).
    void markActive() { mActive = 1; }
    int32_t width() const { return mWidth; }
    int32_t height() const { return mHeight; }
    int32_t bitsPerPixel() const { return mBitsPerPixel; }
    uint8_t kind() const { return mKind; }
    uint32_t driverBits() const { return mDriverBits; }
    uint32_t flags() const { return (static_cast<uint32_t>(mDriverBits) << 16) | mKind; }

protected:
    int32_t mActive = 0;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mBitsPerPixel;
    uint8_t mKind;
    uint8_t mDriverBits;  // 1 the flip-chain layer, 2 the renderer library
};

// A mode set through the display settings (the desktop, or full screen).
class CWinVideoMode : public CVideoMode {
public:
    using CVideoMode::CVideoMode;
    ~CWinVideoMode() override;
    // Changes the display unless the mode is the desktop's size at 8 bits;
    // then refits the main frame.
    bool setDisplayMode() override;
};

// A mode of the flip-chain layer or of the renderer library.
class CWinDDVideoMode : public CVideoMode {
public:
    using CVideoMode::CVideoMode;
    bool activate(CVideoMode* previous) override;
    void deactivate(CVideoMode* next) override;
    ~CWinDDVideoMode() override;
    bool setDisplayMode() override;
};
