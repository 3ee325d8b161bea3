/*
 * Opens the vector map window, ties its controls to the settings and switches it between normal,
 * full-screen and options layouts. createVectorWindow checks the pictures before it constructs the
 * window, and Init then repairs the settings, places the window and loads the controls from them.
 * From there the controls hold the current options: the strip's calls change them, ComputeMapFlags
 * turns them into map flags and StoreOptions copies them back to the settings. The saved rectangle
 * is shared by the full-screen and options layouts, which both return to it.
 */
#include "avionics/map/vector_window.h"

#include <cstdio>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/message_lookup.h"
#include "platform/assertion.h"
#include "render/draw2d/bit_font.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "scenery/airports/airport.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/global_fonts.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"

int32_t vectorWindowZoomPercent = 25;

namespace {

// One check box: its picture, its settings value, the value's default and
// the map flag it adds (0 for the window's own read-outs).
struct SOptionSetting {
    const char* picture;
    int32_t* value;
    int32_t defaultValue;
    int32_t mapFlag;
};

// The rows must stay in EOption order, because row i and checkBoxes[i] belong together and the
// toggles pick a box by EOption. A row too few would still compile and leave a null value pointer
// for the loops to dereference.
const SOptionSetting kOptionSettings[CVectorWindow::kCheckBoxCount] = {
    {"art\\vo_ap.pbg", &vectorWindowDrawAirport, 1, CNavaidVectorSurface::kAirports},
    {"art\\vo_vor.pbg", &vectorWindowDrawVOR, 1, CNavaidVectorSurface::kVORs},
    {"art\\vo_ndb.pbg", &vectorWindowDrawNDB, 1, CNavaidVectorSurface::kNDBs},
    {"art\\vo_apnm.pbg", &vectorWindowDrawAirportName, 0, CNavaidVectorSurface::kAirportNames},
    {"art\\vo_apid.pbg", &vectorWindowDrawAirportIdentifier, 1, CNavaidVectorSurface::kAirportIdentifiers},
    {"art\\vo_vornm.pbg", &vectorWindowDawVORName, 0, CNavaidVectorSurface::kVORNames},
    {"art\\vo_vorid.pbg", &vectorWindowDrawVORIdentifier, 1, CNavaidVectorSurface::kVORIdentifiers},
    {"art\\vo_vorf.pbg", &vectorWindowDrawVORFrequency, 1, CNavaidVectorSurface::kVORFrequencies},
    {"art\\vo_ndbnm.pbg", &vectorWindowDrawNDBName, 0, CNavaidVectorSurface::kNDBNames},
    {"art\\vo_ndbid.pbg", &vectorWindowDrawNDBIdentifier, 1, CNavaidVectorSurface::kNDBIdentifiers},
    {"art\\vo_label.pbg", &vectorWindowDrawLabels, 1, CNavaidVectorSurface::kLabels},
    {"art\\vo_cplt.pbg", &vectorWindowDrawCompassPlate, 1, CNavaidVectorSurface::kCompassPlates},
    {"art\\vo_curi.pbg", &vectorWindowDrawCursorInformation, 0, 0},
    {"art\\vo_curd.pbg", &vectorWindowDrawCursorDistance, 1, 0},
    {"art\\vo_cbt.pbg", &vectorWindowDrawCursorBearingTo, 1, 0},
    {"art\\vo_crf.pbg", &vectorWindowDrawCursorRadialFrom, 0, 0},
    {"art\\vo_time.pbg", &vectorWindowDrawTime, 0, 0},
    {"art\\vo_date.pbg", &vectorWindowDrawDate, 0, 0},
    {"art\\vo_speed.pbg", &vectorWindowDrawSpeed, 1, 0},
    {"art\\vo_alt.pbg", &vectorWindowDrawAltitude, 0, 0},
    {"art\\vo_view.pbg", &vectorWindowDrawViewDistance, 1, 0},
    {"art\\vo_llPos.pbg", &vectorWindowDrawLatLon, 0, 0},
};

// The index is the button's state: state 0 shows the icon picture, and ComputeMapFlags adds
// kIconGraphics for it.
constexpr const char* kGraphicsFiles[2] = {"art\\vo_icon.pbg", "art\\vo_color.pbg"};
constexpr const char* kBackgroundFiles[2] = {"art\\vo_black.pbg", "art\\vo_trans.pbg"};
// The index is the unit state, 0 to 4, and must match kUnitFactors and kUnitLabels.
constexpr const char* kUnitFiles[5] = {"art\\vo_dmft.pbg", "art\\vo_dmm.pbg", "art\\vo_dmkm.pbg", "art\\vo_dmmi.pbg",
                                       "art\\vo_dmnm.pbg"};
constexpr const char* kPlusFile = "art\\vo_plus.pbg";
constexpr const char* kMinusFile = "art\\vo_minus.pbg";
// The options page's title, then the pictures over the graphics-mode,
// unit, background and plate-size controls.
constexpr const char* kLabelFiles[CVectorWindow::kLabelCount] = {"art\\vo_optn.pbm", "art\\vo_grfx.pbm",
                                                                 "art\\vo_curdm.pbm", "art\\vo_bgnd.pbm",
                                                                 "art\\vo_cps.pbm"};
// Indexes labels and kLabelFiles, so the order must be that of the files above.
enum { kTitleLabel, kGraphicsLabel, kUnitLabel, kBackgroundLabel, kPlateLabel };
constexpr const char* kStripOpenFile = "art\\vt_open.pbg";
constexpr const char* kStripCloseFile = "art\\vt_close.pbg";
constexpr const char* kStripBackgroundFile = "art\\vt_left.pbm";

// Multipliers from feet to the unit of the same index. For example, 10560 ft in state 3 gives
// 10560 / 5280 = 2 mi, and 12152 ft in state 4 gives 2 nm.
constexpr double kUnitFactors[5] = {1.0, 0.3048, 0.0003048, 1.0 / 5280.0, 1.0 / 6076.0};
constexpr const char* kUnitLabels[5] = {"ft", "m", "km", "mi", "nm"};

bool onOff(int32_t value) { return value == 0 || value == 1; }

}  // namespace

// ---------------------------------------------------------------- art

const std::vector<std::string>& CVectorWindow::ArtFiles()
{
    // Built on the first call and kept, so later calls return a reference to the same list.
    static const std::vector<std::string> files = [] {
        std::vector<std::string> all;
        for (const SOptionSetting& option : kOptionSettings) all.push_back(option.picture);
        for (const char* file : kGraphicsFiles) all.push_back(file);
        for (const char* file : kBackgroundFiles) all.push_back(file);
        for (const char* file : kUnitFiles) all.push_back(file);
        all.push_back(kPlusFile);
        all.push_back(kMinusFile);
        for (const char* file : kLabelFiles) all.push_back(file);
        all.push_back(kStripOpenFile);
        all.push_back(kStripCloseFile);
        all.push_back(kStripBackgroundFile);
        for (const char* file : CVectorControlStrip::kButtonFiles) all.push_back(file);
        all.push_back(CVectorControlStrip::kRestoreFile);
        return all;
    }();
    return files;
}

bool CVectorWindow::CheckArt(std::string& failure)
{
    // What the controls stop the program for: a check box needs its two
    // states, a picture set frames of one size, a strip button its height.
    auto check = [&failure](const std::string& file, int32_t minFrames, int32_t height) {
        try {
            // A .pbm holds a single bitmap, so loading it is the whole test. The length is tested
            // first because size() - 4 on a shorter name would wrap round to a huge offset.
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".pbm") == 0) {
                CPackedBitmap bitmap;
                bitmap.loadPBM(file.c_str(), false);
                bitmap.free();
                return true;
            }
            CPackedBitmapSet set;
            set.load(file.c_str(), false, 1);
            if (set.numBitmaps() < minFrames) {
                failure = file + ": fewer than " + std::to_string(minFrames) + " pictures";
                return false;
            }
            // A common size of 0 or less is taken to mean that the pictures differ in size.
            if (set.commonXSize() <= 0 || set.commonYSize() <= 0) {
                failure = file + ": pictures of different sizes";
                return false;
            }
            // A height of 0 means that the caller sets no height for this file.
            if (height > 0 && set.commonYSize() != height) {
                failure = file + ": not " + std::to_string(height) + " pixels high";
                return false;
            }
        } catch (const VRK_BasicException& error) {
            // A failed load becomes a failure text here, so the caller gets false instead of an
            // exception.
            failure = file + ": " + error.getMessage();
            return false;
        }
        return true;
    };
    // Check boxes need two pictures, for off and on. They go first because the loop below, which
    // meets the same files again, asks for only one.
    for (const SOptionSetting& option : kOptionSettings) {
        if (!check(option.picture, 2, 0)) return false;
    }
    for (const std::string& file : ArtFiles()) {
        // rfind from position 0 tests whether the name starts with the prefix. The strip's buttons
        // and its two toggle pictures must be 24 pixels high; its background is a .pbm and has no
        // height rule.
        const bool strip = file.rfind("art\\vt_", 0) == 0 && file != kStripBackgroundFile;
        if (!check(file, 1, strip ? CVectorControlStrip::kButtonHeight : 0)) return false;
    }
    return true;
}

// Init uses these values as button states and as the zoom, so they must be in range before it
// reads them. For example, a label setting of 7 goes back to 1, and a distance mode of 5 goes back
// to 4, nautical miles.
void CVectorWindow::ResetOutOfRangeOptions()
{
    for (const SOptionSetting& option : kOptionSettings) {
        if (!onOff(*option.value)) *option.value = option.defaultValue;
    }
    if (!onOff(vectorWindowGraphicsMode)) vectorWindowGraphicsMode = 1;
    if (!onOff(vectorWindowBackgroundMode)) vectorWindowBackgroundMode = 0;
    if (!onOff(vectorWindowCompassPlateFadeState)) vectorWindowCompassPlateFadeState = 1;
    if (vectorWindowDistanceMeasurementMode < 0 || vectorWindowDistanceMeasurementMode > 4)
        vectorWindowDistanceMeasurementMode = 4;
    if (vectorWindowZoomPercent < 0 || vectorWindowZoomPercent > 100) vectorWindowZoomPercent = 25;
}

CFloatingWindow* createVectorWindow(CWorldObject* vehicle)
{
    // Without a vehicle the window would stay listed and draw nothing.
    if (!vehicle) return nullptr;
    std::string failure;
    if (!CVectorWindow::CheckArt(failure)) {
        std::fprintf(stderr, "The vector map window cannot open: %s\n", failure.c_str());
        return nullptr;
    }
    return new CVectorWindow(vehicle);
}

// ---------------------------------------------------------------- life

CVectorWindow::CVectorWindow(CWorldObject* v)
    : CPlacedWindow(STag(kWindowTag), {&vectorWinXPos, &vectorWinYPos, &vectorWinXSize, &vectorWinYSize, &vectorWinOpen})
    , vehicle(v)
    , indicatedSpeed(this)
    , trueSpeed(this)
{
    VRK_CHECK(v != nullptr);
    SetMinSize(kMinWidth, kMinHeight);
    Init();
}

// Undoes the AddReceiver call in Init, provided the window still has receivers.
CVectorWindow::~CVectorWindow()
{
    // The children are members: out of the container before they go.
    if (vehicle && GetReceivers()) RemoveReceiver(vehicle);
}

// The order matters: settings are repaired before they are read, the placement is saved before
// ApplyOptions restores it, and the option controls are loaded before ApplyOptions hides them.
void CVectorWindow::Init()
{
    map.Initialize();
    ResetOutOfRangeOptions();
    SetPosition(vectorWinXPos, vectorWinYPos);
    SetSize(vectorWinXSize, vectorWinYSize);
    // ApplyOptions below ends in RestoreSavedPlacement for a normal window. Without this save it
    // would move the window to 0, 0 with a size of 0.
    SavePlacement();
    maximized = 0;
    optionsShown = 0;
    map.SetZoomLevelMin(0);
    map.SetZoomLevelMax(128);
    // The shared value is a whole percent and the map takes a fraction, so 25 becomes 0.25.
    map.SetZoomPercent(static_cast<float>(vectorWindowZoomPercent) / 100.0f);
    if (vehicle) {
        // The vehicle joins the receivers before the two speed requests are broadcast.
        AddReceiver(vehicle);
        for (EventMessage* request : {&indicatedSpeed, &trueSpeed}) {
            request->SetUser(EventMessage::UNIT, 1);
            request->SetUser(EventMessage::HARDWARE, 6);
        }
        indicatedSpeed.Broadcast('getd', 'kias', 0);
        trueSpeed.Broadcast('getd', 'ktas', 0);
    }
    vectorWinOpen = 1;
    for (int i = 0; i < kCheckBoxCount; ++i) {
        checkBoxes[i].Load(kOptionSettings[i].picture);
        checkBoxes[i].SetChecked(*kOptionSettings[i].value != 0);
        AddChild(&checkBoxes[i]);
    }
    const struct {
        CPBGButton* button;
        const char* const* files;
        int count;
        int32_t state;
    } multiState[] = {
        {&graphicsButton, kGraphicsFiles, 2, vectorWindowGraphicsMode},
        {&backgroundButton, kBackgroundFiles, 2, vectorWindowBackgroundMode},
        {&unitButton, kUnitFiles, 5, vectorWindowDistanceMeasurementMode},
    };
    // The position of a file in its list is the state that shows it. The state from the settings
    // is set once all the pictures are loaded.
    for (const auto& m : multiState) {
        m.button->SetStateCount(m.count);
        for (int s = 0; s < m.count; ++s) m.button->LoadState(m.files[s], s);
        m.button->SetState(m.state);
        AddChild(m.button);
    }
    plusButton.LoadState(kPlusFile, 0);
    minusButton.LoadState(kMinusFile, 0);
    AddChild(&plusButton);
    AddChild(&minusButton);
    for (int i = 0; i < kLabelCount; ++i) {
        labels[i].Load(kLabelFiles[i]);
        AddChild(&labels[i]);
    }
    ApplyOptions();
    strip.SetButtonHeight(CVectorControlStrip::kButtonHeight);
    strip.SetToggleBitmaps(kStripOpenFile, kStripCloseFile);
    strip.LoadBackground(kStripBackgroundFile);
    AddChild(&strip);
    strip.Setup(this);
}

// ---------------------------------------------------------------- options

void CVectorWindow::Invert(int option) { checkBoxes[option].SetChecked(!checkBoxes[option].IsChecked()); }

// Changes the button only, as Invert does with a check box. The setting follows when StoreOptions
// runs.
void CVectorWindow::ToggleGraphicsMode() { graphicsButton.SetState(graphicsButton.GetState() == 0 ? 1 : 0); }

// The reverse of the loading in Init. It can be const because it writes the global settings and no
// member. The plate fade setting has no control here, so it is not written.
void CVectorWindow::StoreOptions() const
{
    for (int i = 0; i < kCheckBoxCount; ++i) *kOptionSettings[i].value = checkBoxes[i].IsChecked() ? 1 : 0;
    vectorWindowGraphicsMode = graphicsButton.GetState();
    vectorWindowBackgroundMode = backgroundButton.GetState();
    vectorWindowDistanceMeasurementMode = unitButton.GetState();
}

// The route and the airplanes are in the result whatever the options say, and picking is left out
// while the pointer is over a control. With only the airports box checked, graphics state 1, no
// plate fade and the pointer over the map, the result is route, airplanes, pick and airports.
int32_t CVectorWindow::ComputeMapFlags(bool pointerOverControl) const
{
    int32_t flags = CNavaidVectorSurface::kRoute | CNavaidVectorSurface::kAirplanes;
    if (!pointerOverControl) flags |= CNavaidVectorSurface::kPick;
    for (int i = 0; i < kCheckBoxCount; ++i) {
        // Rows for the window's own read-outs have the flag 0, so a checked one changes nothing
        // here.
        if (checkBoxes[i].IsChecked()) flags |= kOptionSettings[i].mapFlag;
    }
    if (graphicsButton.GetState() == 0) flags |= CNavaidVectorSurface::kIconGraphics;
    if (vectorWindowCompassPlateFadeState) flags |= CNavaidVectorSurface::kPlateFade;
    return flags;
}

// A state outside 0 to 4 counts as nautical miles. GetUnitLabel falls back the same way, so number
// and unit text stay in step.
double CVectorWindow::GetUnitFactor() const
{
    const int state = unitButton.GetState();
    return state >= 0 && state < 5 ? kUnitFactors[state] : kUnitFactors[4];
}

const char* CVectorWindow::GetUnitLabel() const
{
    const int state = unitButton.GetState();
    return lookupMessage(state >= 0 && state < 5 ? kUnitLabels[state] : kUnitLabels[4]);
}

// Also keeps the new zoom for every vector window, so the next one opens with it. The cast drops
// the fraction: a map zoom of 0.129 is kept as 12.
void CVectorWindow::ZoomIn()
{
    map.ZoomIn();
    vectorWindowZoomPercent = static_cast<int32_t>(map.GetZoomPercent() * 100.0);
}

void CVectorWindow::ZoomOut()
{
    map.ZoomOut();
    vectorWindowZoomPercent = static_cast<int32_t>(map.GetZoomPercent() * 100.0);
}

// Only a single click on the plus or minus button has an effect, and the result is 0 in every
// case.
int CVectorWindow::OnMouseEvent(SComponentEvent& event)
{
    if (!event.IsSingleClick()) return 0;
    if (event.target == &plusButton) map.EnlargePlate();
    else if (event.target == &minusButton) map.ShrinkPlate();
    return 0;
}

// ---------------------------------------------------------------- placement

void CVectorWindow::SavePlacement()
{
    savedX = GetX();
    savedY = GetY();
    savedWidth = width();
    savedHeight = height();
}

void CVectorWindow::RestoreSavedPlacement()
{
    SetPosition(savedX, savedY);
    SetSize(savedWidth, savedHeight);
}

// The flag tells which way to go. A 400 by 128 window at 10, 20 is saved and then fills the
// screen; the next call puts it back at 10, 20 with its old size.
void CVectorWindow::ToggleMaximize()
{
    if (maximized) {
        RestoreSavedPlacement();
        maximized = 0;
        return;
    }
    SavePlacement();
    SetPosition(0, 0);
    SetSize(screenWidth(), screenHeight());
    maximized = 1;
}

void CVectorWindow::ToggleOptions()
{
    // Flipped first, because ApplyOptions lays the window out from this flag.
    optionsShown = !optionsShown;
    ApplyOptions();
}

// Picks one of three layouts: the fixed options page, the full screen or the saved rectangle. The
// maximized flag is left alone while the page shows, so closing the page leads back to the full
// screen if the window was maximized before.
void CVectorWindow::ApplyOptions()
{
    if (optionsShown) {
        // A maximized window already has its normal rectangle in the slot; saving now would
        // replace it with the full-screen one.
        if (!maximized) SavePlacement();
        SetSize(kOptionsWidth, kOptionsHeight);
        // Centres the page: on a 1024 by 768 screen it goes to (1024 - 640) / 2 = 192 and (768 -
        // 480) / 2 = 144.
        SetPosition((screenWidth() - kOptionsWidth) / 2, (screenHeight() - kOptionsHeight) / 2);
        SetResizable(false);
        SetMovable(false);
        SetFrameFlags(kShowBorder | kShowClose);
    } else if (maximized) {
        SetPosition(0, 0);
        SetSize(screenWidth(), screenHeight());
    } else {
        RestoreSavedPlacement();
    }
    for (CComponent* control : std::initializer_list<CComponent*>{&graphicsButton, &backgroundButton, &unitButton,
                                                                  &plusButton, &minusButton}) {
        control->SetVisible(optionsShown != 0);
    }
    for (CPBGCheckBox& box : checkBoxes) box.SetVisible(optionsShown != 0);
    for (CPBMLabel& label : labels) label.SetVisible(optionsShown != 0);
    // The strip closes over the options page and opens again after it.
    if (strip.IsExpanded() == (optionsShown != 0)) {
        // Reached when the strip is open with the page showing, or closed without it. One made-up
        // click on the toggle then flips it.
        SComponentEvent click;
        click.Set(&strip.GetToggle(), kMouseClick, 0.0f, 1, 0, 0, 1);
        // Calls the base class directly, past the strip's own handler. That keeps the click from
        // raising a help flag, and lets Init come through here before strip.Setup has given the
        // strip its window.
        strip.CControlStrip::OnMouseEvent(click);
    }
}
