#pragma once
// CVectorControlStrip: the eleven picture buttons along the bottom of the
// vector map window. A click calls the window; holding a zoom button zooms
// again and again, faster the longer it is held; the zoom buttons are off at
// the ends of the zoom range and the others while the options page shows;
// the button under the pointer raises the window's help flag for it.
#include <cstdint>

#include "shell/ui/control_strip.h"
#include "shell/ui/pbg_button.h"

class CVectorWindow;

class CVectorControlStrip : public CControlStrip {
public:
    enum EButton {
        kZoomIn,
        kZoomOut,
        kMaximize,
        kAirports,
        kVORs,
        kNDBs,
        kGraphicsMode,
        kLabels,
        kCompassPlate,
        kCursorInformation,
        kOptions,
        kButtonCount
    };
    static constexpr int32_t kButtonHeight = 24;
    // Repeat times in 1/65536 s: the first countdown, the step of the count
    // and the shortest countdown.
    static constexpr float kFirstCountdown = 8192.0f;
    static constexpr float kCountStep = 40960.0f;
    static constexpr int kMaxRepeatCount = 20;

    // The pictures in the order the buttons are added, left to right (the
    // maximize button's restore picture is its state 1).
    static const char* const kButtonFiles[kButtonCount];
    static constexpr const char* kRestoreFile = "art\\vt_rest.pbg";

    CVectorControlStrip();
    ~CVectorControlStrip() override = default;

    void Reset();
    void ResetRepeat();
    // Loads the buttons and adds them; the window has set the button height,
    // the toggle pictures and the background.
    void Setup(CVectorWindow* owner);
    int OnMouseEvent(SComponentEvent& event) override;
    // One held event's worth of frame time (1/65536 s).
    void StepRepeat(float dt);

    CPBGButton& GetButton(int index) { return buttons[index]; }
    int GetRepeatCount() const { return repeatCount; }
    float GetRepeatCountdown() const { return repeatCountdown; }
    float GetRepeatElapsed() const { return repeatElapsed; }
    bool IsHeld() const { return held != 0; }

private:
    // The button's place (EButton) or -1.
    int IndexOf(const CComponent* component) const;

    float repeatCountdown = kFirstCountdown;
    float repeatElapsed = 0.0f;
    int repeatCount = 0;
    int held = 0;
    CComponent* heldComponent = nullptr;
    CVectorWindow* window = nullptr;
    CPBGButton buttons[kButtonCount];
};
