#pragma once
// CVectorWindow ('vcwn'): the vector map in a floating window over the 3-D
// view, centred on the object the camera follows, with read-outs, a cursor
// information box, a help line for the strip button under the pointer, a
// control strip, a full-screen mode and an options page. The options and
// the placement live in the settings ("vectorWindow...", "vectorWin...").
#include <cstdint>
#include <string>

#include "avionics/map/navaid_vector_surface.h"
#include "avionics/map/vector_control_strip.h"
#include "foundation/objects/event_message.h"
#include "shell/ui/pbg_button.h"
#include "shell/ui/pbm_label.h"
#include "sim/windows/placed_window.h"

class CWorldObject;

// The map's zoom, percent 0..100, shared by every vector window: it lasts
// for the run and is not in the settings file.
extern int32_t vectorWindowZoomPercent;

class CVectorWindow : public CPlacedWindow {
public:
    static constexpr uint32_t kWindowTag = 'vcwn';
    static constexpr int32_t kMinWidth = 400;
    static constexpr int32_t kMinHeight = 128;
    static constexpr int32_t kOptionsWidth = 640;
    static constexpr int32_t kOptionsHeight = 480;
    static constexpr int kCheckBoxCount = 22;
    static constexpr int kLabelCount = 5;

    // The check boxes, in the order of their settings.
    enum EOption {
        kOptionAirports,
        kOptionVORs,
        kOptionNDBs,
        kOptionAirportNames,
        kOptionAirportIdentifiers,
        kOptionVORNames,
        kOptionVORIdentifiers,
        kOptionVORFrequencies,
        kOptionNDBNames,
        kOptionNDBIdentifiers,
        kOptionLabels,
        kOptionCompassPlate,
        kOptionCursorInformation,
        kOptionCursorDistance,
        kOptionCursorBearingTo,
        kOptionCursorRadialFrom,
        kOptionTime,
        kOptionDate,
        kOptionSpeed,
        kOptionAltitude,
        kOptionViewDistance,
        kOptionLatLon,
    };
    // The strip buttons' help flags, in the order the help line looks.
    enum EHelp {
        kHelpZoomIn,
        kHelpZoomOut,
        kHelpMaximize,
        kHelpAirports,
        kHelpVORs,
        kHelpNDBs,
        kHelpGraphicsMode,
        kHelpLabels,
        kHelpCompassPlate,
        kHelpCursorInformation,
        kHelpOptions,
        kHelpStripToggle,
        kHelpCount
    };

    // Every picture the window and its strip load ("art\..."), for the
    // check before a window is made and for the sample data.
    static const std::vector<std::string>& ArtFiles();
    // Loads each picture once and checks what the controls require of it;
    // the first one that fails is named, with the reason.
    static bool CheckArt(std::string& failure);
    // Option values out of their ranges go back to their defaults.
    static void ResetOutOfRangeOptions();

    explicit CVectorWindow(CWorldObject* vehicle);
    ~CVectorWindow() override;

    void DrawWindow() override;
    void OnDoubleClick(int32_t zone, int32_t x, int32_t y) override;
    // The plus and minus buttons of the options page.
    int OnMouseEvent(SComponentEvent& event) override;

    // What the control strip calls.
    void ToggleMaximize();
    void ToggleOptions();
    void ToggleAirports() { Invert(kOptionAirports); }
    void ToggleVORs() { Invert(kOptionVORs); }
    void ToggleNDBs() { Invert(kOptionNDBs); }
    void ToggleLabels() { Invert(kOptionLabels); }
    void ToggleCompassPlate() { Invert(kOptionCompassPlate); }
    void ToggleCursorInformation() { Invert(kOptionCursorInformation); }
    void ToggleGraphicsMode();
    void ZoomIn();
    void ZoomOut();
    void SetHelpFlag(int flag, int value) { helpFlags[flag] = value; }
    bool IsOptionsShown() const { return optionsShown != 0; }
    bool IsMaximized() const { return maximized != 0; }
    float GetZoomPercent() const { return map.GetZoomPercent(); }

    double GetUnitFactor() const;
    const char* GetUnitLabel() const;
    // The help text of the first flag that is set; empty when none is.
    std::string GetHelpText() const;
    // The cursor box's rectangle for a pointer inside the window and a text
    // of that size.
    static void PlaceCursorBox(int mx, int my, int textWidth, int textHeight, int width, int height, int* x, int* y,
                               int* boxWidth, int* boxHeight);
    // The map flags of the current options.
    int32_t ComputeMapFlags(bool pointerOverControl) const;

    CNavaidVectorSurface& GetMap() { return map; }
    CVectorControlStrip& GetStrip() { return strip; }
    CPBGCheckBox& GetCheckBox(int option) { return checkBoxes[option]; }
    CPBGButton& GetGraphicsButton() { return graphicsButton; }
    CPBGButton& GetUnitButton() { return unitButton; }
    CPBGButton& GetPlusButton() { return plusButton; }
    CPBGButton& GetMinusButton() { return minusButton; }
    CWorldObject* GetVehicle() const { return vehicle; }

private:
    void Init();
    void ApplyOptions();
    void Invert(int option);
    void StoreOptions() const;
    void DrawOptionsPage();
    void DrawReadouts(int y0) const;
    void DrawPosition(int y0) const;
    void DrawViewDistance(int y0) const;
    void DrawCursorInformation() const;
    void DrawHelpLine() const;
    void DrawShadowText(const CDrawSurface& surface, int x, int y, const char* text, int alignment) const;
    double ReadSpeed(EventMessage& request) const;
    bool PointerInside(int* mx, int* my) const;
    void SavePlacement();
    void RestoreSavedPlacement();

    CPBGCheckBox checkBoxes[kCheckBoxCount];
    CPBGButton graphicsButton;
    CPBGButton backgroundButton;
    CPBGButton unitButton;
    CPBGButton plusButton;
    CPBGButton minusButton;
    CPBMLabel labels[kLabelCount];
    CNavaidVectorSurface map;
    CVectorControlStrip strip;
    int helpFlags[kHelpCount] = {};
    int optionsShown = 0;
    int maximized = 0;
    int savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;
    CWorldObject* vehicle = nullptr;
    mutable EventMessage indicatedSpeed;
    mutable EventMessage trueSpeed;
};

// The window's class for the situation: a window on the vehicle, or null
// without a vehicle or when a picture cannot be used (named on stderr).
CFloatingWindow* createVectorWindow(CWorldObject* vehicle);
