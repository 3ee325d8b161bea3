#pragma once
// CGPSWindow ('gpwn'): a floating window that shows the aircraft's KLN 89
// at full size on a picture of its face, and turns clicks on the face's
// keys and knob into the receiver's button codes. It holds no receiver state:
// it finds the receiver again on every draw and every mouse event, so that a
// receiver gone with its aircraft is never read.
#include <cstdint>

#include "render/images/packed_bitmap.h"
#include "shell/ui/text_button.h"
#include "shell/windows/gps_face_layout.h"
#include "shell/windows/floating_window.h"

class CKLN89GPSRadio;
class CMouseCursor;
class CVehicle;
class CWorldObject;
class StringList;

class CGPSWindow : public CFloatingWindow {
public:
    static constexpr uint32_t kWindowTag = 'gpwn';
    static constexpr int32_t kWidth = gps_face::kWidth;
    static constexpr int32_t kHeight = gps_face::kHeight;
    // The receiver's display inside the window.
    static constexpr int32_t kDisplayX = gps_face::kDisplayX;
    static constexpr int32_t kDisplayY = gps_face::kDisplayY;
    static constexpr int32_t kKeyCount = gps_face::kKeyCount;
    static constexpr const char* kOffPicture = gps_face::kOffPicture;
    static constexpr const char* kOnPicture = gps_face::kOnPicture;

    // At (x, y); it makes itself 525 × 163 whatever the size asked.
    CGPSWindow(CKLN89GPSRadio* radio, int32_t x, int32_t y, int32_t width, int32_t height, CVehicle* owner);
    ~CGPSWindow() override;

    // The two pictures of the face, for the archive tools.
    static void AddArtFiles(StringList& files);
    // The aircraft's receiver ('gpsr', unit 1), null without one.
    static CKLN89GPSRadio* FindReceiver(const CVehicle* aircraft);

    // The face, lit while the receiver is powered and on, the receiver's
    // display over it, then the frame.
    void DrawWindow() override;
    // Events go to the receiver's display, and single clicks on the keys
    // press their codes.
    int OnMouseEvent(SComponentEvent& event) override;
    // The finger over a key.
    int OnMouseMove(int32_t x, int32_t y) override;

    CKLN89GPSRadio* GetReceiver() const { return gpsRadioPtr; }
    const CVehicle* GetOwner() const { return owner; }
    bool IsOverKey() const { return overKey != 0; }

private:
    CPackedBitmap offBitmap;
    CPackedBitmap onBitmap;
    CInvisibleButton keys[kKeyCount];
    CMouseCursor* fingerCursor = nullptr;
    CVehicle* owner = nullptr;
    CKLN89GPSRadio* gpsRadioPtr = nullptr;
    int32_t overKey = 0;
};

// The window class of 'gpwn': the receiver of an aircraft (a vehicle with
// one), null for anything else.
CFloatingWindow* createGPSWindow(CWorldObject* subject);
