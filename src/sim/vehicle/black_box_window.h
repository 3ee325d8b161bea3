#pragma once
// CBlackBoxWindow ('irpl'): the small floating window of instant replay, at
// the top right of the screen: five buttons (to start, reverse, pause, play,
// to end) over a background, and the replay speed shown by one of four
// images. Opening it keeps the sound switch and turns sound on; closing it
// gives the switch back and starts recording afresh.
#include <array>
#include <cstdint>

#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "shell/windows/floating_window.h"

class CBlackBoxRecorder;

inline constexpr char kReplayBackgroundFile[] = "irback.pbm";
inline constexpr char kReplaySpeedFile[] = "irspeed.pbg";
inline constexpr int32_t kReplaySpeedX = 264;
inline constexpr int32_t kReplaySpeedY = 11;

class CBlackBoxWindow : public CFloatingWindow {
public:
    static constexpr uint32_t kWindowTag = 'irpl';

    // A button: its tag, its images (up, pressed), its place from the
    // window's corner and its size (that of its images).
    struct SClickArea {
        STag tag;
        const char* bitmapFile = nullptr;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool pressed = false;
        CPackedBitmapSet bitmaps;
        bool Contains(int32_t localX, int32_t localY) const
        {
            return localX >= x && localX < x + width && localY >= y && localY < y + height;
        }
    };
    enum EArea { kStart, kReverse, kPause, kPlay, kEnd, kAreaCount };

    explicit CBlackBoxWindow(CBlackBoxRecorder* recorder);
    ~CBlackBoxWindow() override = default;

    void DrawWindow() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    void OnClose() override;

    SClickArea& Area(int index) { return mAreas[static_cast<size_t>(index)]; }
    // The area under a screen point, or null.
    SClickArea* AreaAt(int32_t x, int32_t y);
    SClickArea* GetPressed() const { return mPressed; }
    // The speed image shown: 0 for 1, 1 for 2, 2 for 4, 3 for 8.
    int32_t SpeedImage() const;
    int32_t GetSavedSoundSwitch() const { return mSavedSound; }

private:
    void Run(const SClickArea& area);

    CBlackBoxRecorder* mRecorder = nullptr;
    CPackedBitmap mBackground;
    CPackedBitmapSet mSpeedImages;
    std::array<SClickArea, kAreaCount> mAreas;
    SClickArea* mPressed = nullptr;
    int32_t mSavedSound = 1;
    bool mClosed = false;
};
