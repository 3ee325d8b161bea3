// The cockpit as the program starts it: zavedit's start-up gives the gauge
// types their classes, the situation its art caches, the add-on manager its
// gauge wrapper, the vehicles their cockpit managers, the cockpit camera and
// the situation's mouse what they ask of them, and the situation its
// cockpit window; and on the sample data the cockpit window and the sample
// aircraft's panel put their pictures on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "avionics/fms/fms_unit.h"
#include "cockpit/art/needle_manager.h"
#include "cockpit/avionics/kln89_gauge.h"
#include "cockpit/avionics/kma26_gauge.h"
#include "avionics/glass/glass_display.h"
#include "avionics/radar/weather_radar.h"
#include "cockpit/art/needle_manager.h"
#include "cockpit/collins/collins_display_gauges.h"
#include "cockpit/screens/weather_radar_gauge.h"
#include "systems/container/systems.h"
#include "atc/autopilot/autopilot_master_panel.h"
#include "atc/autopilot/autopilot_panel.h"
#include "systems/controls/aero_control.h"
#include "sim/airplane/aircraft_systems.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/clocks/digital_clock_gauges.h"
#include "cockpit/airframe/airframe_indicators.h"
#include "cockpit/autopilot/autopilot_faces.h"
#include "cockpit/autopilot/hawker_ap_panel.h"
#include "cockpit/autopilot/king_autopilot_gauge.h"
#include "cockpit/autopilot/vertical_rate_gauge.h"
#include "systems/network/dependent.h"
#include "cockpit/collins/collins_radio_heads.h"
#include "cockpit/collins/sample_collins_heads.h"
#include "cockpit/engine/cabin_pressure_gauges.h"
#include "cockpit/engine/engine_monitor_gauges.h"
#include "cockpit/engine/engine_gauges.h"
#include "cockpit/engine/hobbs_meter_gauge.h"
#include "cockpit/engine/multi_needle_gauges.h"
#include "cockpit/engine/sample_engine_gauges.h"
#include "cockpit/engine/simple_needle_gauges.h"
#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/gauge.h"
#include "cockpit/gauges/needle_gauge.h"
#include "cockpit/instruments/air_data_gauges.h"
#include "cockpit/instruments/heading_gauges.h"
#include "cockpit/instruments/horizon_gauges.h"
#include "cockpit/instruments/sample_instruments.h"
#include "cockpit/knobs/dual_knob.h"
#include "cockpit/knobs/knobs.h"
#include "cockpit/switches/buttons.h"
#include "cockpit/switches/electrical_switches.h"
#include "cockpit/switches/switch_gauges.h"
#include "cockpit/navigation/navigation_gauge.h"
#include "avionics/radio/radio.h"
#include "cockpit/panel_controls/annunciators.h"
#include "cockpit/panel_controls/covered_switches.h"
#include "cockpit/panel_controls/fuel_selectors.h"
#include "cockpit/panel_controls/readouts.h"
#include "cockpit/panel_controls/trims.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_manager.h"
#include "cockpit/panels/cockpit_window.h"
#include "cockpit/sample_cockpit.h"
#include "cockpit/screens/fms_gauge.h"
#include "cockpit/screens/screen_gauges.h"
#include "gps/radio/kln89_radio.h"
#include "render/images/color_tables.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/images/packed_bitmap.h"
#include "render/video/frame_buffer.h"
#include "sample_aircraft.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "sim/sample_world.h"
#include "support/headless_app.h"
#include "support/mapped_frame.h"
#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/time/vrk_time.h"
#include "render/images/packed_bitmap_set.h"
#include "shell/addons/dll_manager.h"
#include "scenery/cameras/cockpit_camera.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/windows/window_classes.h"
#include "shell/startup/settings.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "systems/instruments/gyros.h"
#include "systems/instruments/pitot_static.h"
#include "systems/cabin/radio_panels.h"
#include "avionics/radio/transponder.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_manager.h"
#include "shell/controls/key_state.h"
#include "foundation/time/timer.h"

namespace {

// The type made by the creator of 'gage' and the subtype is exactly T.
template <class T> bool madeAs(uint32_t type)
{
    CreationCallback create = getTypeCreator('gage', type);
    std::unique_ptr<CStreamableObject> made(create ? create() : nullptr);
    if (!made) return false;
    const CStreamableObject& object = *made;
    return typeid(object) == typeid(T);
}

// Whether every fuel selector, trim, annunciator, covered switch and
// readout type is made as its own class.
bool panelControlsMade()
{
    const bool made[] = { madeAs<CSkyhawkFuelSelector>('shfs'), madeAs<CNavajoFuelSelector>('njfs'),
        madeAs<CMalibuFuelSelectSlider>('mfss'), madeAs<CSkyhawkElevatorTrim>('shet'), madeAs<CTrimWheelGauge>('twhl'),
        madeAs<CTrimWheelIndicatorGauge>('twhi'), madeAs<CIndicatorGauge>('indi'), madeAs<CFlapsIndicatorGauge>('find'),
        madeAs<CSkyhawkAnnunciatorPanel>('shan'), madeAs<CSkyhawkAnnunciatorTestSwitch>('shts'),
        madeAs<CAnnunciatorLightGauge>('annc'), madeAs<CNavajoAmpsGauge>('namp'), madeAs<CTwoStateELTSwitch>('elt_'),
        madeAs<CSkyhawkELTSwitch>('selt'), madeAs<CCoveredSwitchGauge>('cswi'),
        madeAs<CCoveredLightButtonGauge>('cbtn'), madeAs<CDigitalReadoutGauge>('dgrg'),
        madeAs<CMomentaryHotSpotGauge>('hspt') };
    return std::all_of(std::begin(made), std::end(made), [](bool m) { return m; });
}

// Whether every engine, hour-meter and multi-needle type is made as its own
// class.
bool engineGaugesMade()
{
    const bool made[] = { madeAs<CTwoNeedleGauge>('2ned'), madeAs<CThreeNeedleGauge>('3ned'),
        madeAs<CDualTachometerGauge>('dtch'), madeAs<CAnalogClockGauge>('aclk'), madeAs<CFuelGauge>('fuel'),
        madeAs<COilTemperatureGauge>('oilt'), madeAs<COilPressureGauge>('oilp'), madeAs<CAmmeterGauge>('amms'),
        madeAs<CVacuumGauge>('vacu'), madeAs<CFuelFlowGauge>('fflw'), madeAs<CSuctionGauge>('suct'),
        madeAs<CTachometerGauge>('tach'), madeAs<CExhaustGasTempGauge>('egtg'), madeAs<CHobbsMeterGauge>('hobb') };
    return std::all_of(std::begin(made), std::end(made), [](bool m) { return m; });
}

// The switch, button and knob types whose creator does not make the class
// of its own.
std::vector<std::string> switchTypesNotMade()
{
    const std::pair<uint32_t, bool> types[] = {
        { 'swit', madeAs<CSimpleSwitchGauge>('swit') },
        { 'fswi', madeAs<CSimpleFloatSwitchGauge>('fswi') },
        { 'tswi', madeAs<CTurnSwitchGauge>('tswi') },
        { 'dswi', madeAs<CDualSwitchGauge>('dswi') },
        { 'push', madeAs<CPushButtonGauge>('push') },
        { 'lbut', madeAs<CLightButtonGauge>('lbut') },
        { 'tknb', madeAs<CTurnKnobGauge>('tknb') },
        { 'knob', madeAs<CPushPullKnobGauge>('knob') },
        { 'mixt', madeAs<CMixtureKnobGauge>('mixt') },
        { 'prim', madeAs<CPrimerKnobGauge>('prim') },
        { 'flap', madeAs<CFlapsSwitchGauge>('flap') },
        { 'vsld', madeAs<CVerticalSliderGauge>('vsld') },
        { 'magn', madeAs<CBasicMagnetoSwitch>('magn') },
        { 'batt', madeAs<CBasicBatterySwitch>('batt') },
        { 'pair', madeAs<CSwitchPairGauge>('pair') },
        { 'sios', madeAs<CSimpleInOutStateSwitch>('sios') },
        { 'lios', madeAs<CLitInOutStateSwitch>('lios') },
        { 'dual', madeAs<CDualKnob>('dual') },
        { 'shlk', madeAs<CSkyhawkLightKnob>('shlk') },
    };
    std::vector<std::string> missing;
    for (const auto& [type, made] : types) {
        if (!made) missing.push_back(std::string("'") + STag(type).getText() + "'");
    }
    return missing;
}

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(CockpitProgramWiring, StartUpInstallsGaugesCachesAndTheAddOnGauge)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            int failures = 0;
            auto check = [&](bool holds, const char* what) {
                if (holds) return;
                std::fprintf(stderr, "not so: %s\n", what);
                ++failures;
            };
            CreationCallback bitmap = getTypeCreator('gage', 'bgge');
            CreationCallback needle = getTypeCreator('gage', 'need');
            check(bitmap && needle, "both creators are set");
            if (bitmap && needle) {
                std::unique_ptr<CStreamableObject> a(bitmap());
                std::unique_ptr<CStreamableObject> b(needle());
                check(dynamic_cast<CBitmapGauge*>(a.get()) && !dynamic_cast<CNeedleGauge*>(a.get()), "'bgge'");
                check(dynamic_cast<CNeedleGauge*>(b.get()) != nullptr, "'need'");
            }
            for (uint32_t tag : {'nrdg', 'comm', 'ngrp', 'cgrp', 'comr', 'navr', 'xpdr', 'adf_', 'agrp', 'tgrp', 'dmei', 'dme2'}) {
                const CreationCallback radio = getTypeCreator('gage', tag);
                std::unique_ptr<CStreamableObject> made(radio ? radio() : nullptr);
                check(dynamic_cast<CGauge*>(made.get()) != nullptr, "a radio gauge creator");
            }
            for (const std::string& type : switchTypesNotMade()) check(false, type.c_str());
            {
                const CreationCallback rtu = getTypeCreator('gage', 'crtu');
                const CreationCallback hf = getTypeCreator('gage', 'khfr');
                std::unique_ptr<CStreamableObject> a(rtu ? rtu() : nullptr);
                std::unique_ptr<CStreamableObject> b(hf ? hf() : nullptr);
                check(dynamic_cast<CCollinsRTUGauge*>(a.get()) && dynamic_cast<CCollinsHFRadioGauge*>(b.get()),
                    "the Collins radio heads' creators");
            }
            // The navigation indicators.
            for (uint32_t tag : { 'navg', 'ogrp', 'hsi_', 'nral', 'rmig', 'gslv', 'mngp', 'sngp' }) {
                const CreationCallback made = getTypeCreator('gage', tag);
                std::unique_ptr<CStreamableObject> gauge(made ? made() : nullptr);
                check(dynamic_cast<CGauge*>(gauge.get()) != nullptr, "a navigation indicator's creator");
            }
            check(panelControlsMade(), "a fuel, trim, annunciator, covered switch or readout creator");
            for (uint32_t tag : {'kn53', 'kn80', 'ky96', 'kt79', 'k155', 'kt76', 'kr87'}) {
                const CreationCallback king = getTypeCreator('gage', tag);
                std::unique_ptr<CStreamableObject> made(king ? king() : nullptr);
                check(dynamic_cast<CGauge*>(made.get()) != nullptr, "a King face creator");
            }
            // The Collins displays' and panels' gauges and the weather radar's.
            for (uint32_t type : {'cpfd', 'cnvd', 'cadd', 'cmnd', 'cesp', 'cvsp', 'wrad'}) {
                CreationCallback create = getTypeCreator('gage', type);
                std::unique_ptr<CStreamableObject> made(create ? create() : nullptr);
                check(dynamic_cast<CGauge*>(made.get()) != nullptr, STag(type).getText());
            }
            check(madeAs<CCessnaDigitalClockGauge>('cdcg') && madeAs<CBasicDigitalClockGauge>('bdcg') &&
                    madeAs<CMalibuDigitalClockGauge>('mdcg'),
                "a digital clock creator");
            // The engine, clock and multi-needle instruments, each its own
            // class.
            check(engineGaugesMade(), "an engine or multi-needle gauge creator");
            // The engine and airframe indicators.
            for (uint32_t type : {'sync', 'n1ng', 'aoan', 'brpg', 'apre'}) {
                CreationCallback create = getTypeCreator('gage', type);
                std::unique_ptr<CStreamableObject> made(create ? create() : nullptr);
                check(dynamic_cast<CGauge*>(made.get()) != nullptr, STag(type).getText());
            }
            // The business-jet panels, warning buttons, rocker and levers.
            for (uint32_t type : {'hsat', 'rhfp', 'kafe', 'mcwb', 'lssg', 'rock', 'llgr', 'revt'}) {
                CreationCallback create = getTypeCreator('gage', type);
                std::unique_ptr<CStreamableObject> made(create ? create() : nullptr);
                check(dynamic_cast<CGauge*>(made.get()) != nullptr, STag(type).getText());
            }
            check(gSituationServiceHooks[ESituationService::kNeedleManager].create != nullptr, "needle service");
            check(gSituationServiceHooks[ESituationService::kBitmapManager].create != nullptr, "bitmap service");
            check(getDLLWrapperMaker(EDLLWrapperKind::kGauge).make != nullptr, "gauge wrapper maker");
            const SCockpitEntry& entry = gVehicleEquipmentHooks.cockpit;
            check(entry.create && entry.clone && entry.holdsNothing && entry.initialize && entry.shutdown &&
                    entry.addFiles && entry.panelFiles,
                "the 'ckmg' entry's life and files");
            check(entry.setActive && entry.deactivateAll && entry.cameraUpdate && entry.switchPanelMode &&
                    entry.refresh && entry.draw2D && entry.draw3D && entry.hasCockpits && entry.cameraView &&
                    entry.checklistView &&
                    entry.reloadBitmaps && entry.mouse,
                "the 'ckmg' entry's frame, views and mouse");
            const SCockpitManagerHooks& camera = gCockpitManagerHooks;
            check(camera.activate && camera.selectCockpit && camera.scroll && camera.scrollTo && camera.getScroll &&
                    camera.goHome && camera.lateralValue,
                "the cockpit camera's manager hooks");
            check(gSituationHooks.cockpitTakesPoint != nullptr, "cockpitTakesPoint");
            bool window = false;
            for (const SWindowClassHooks::SEntry& c : gWindowClassHooks.classes)
                window = window || (c.tag == 'cpit' && c.create);
            check(window, "the 'cpit' window class");
            {
                CSituation situation;
                check(gNeedleManager != nullptr, "needles while the situation runs");
                check(gPackedBitmapManager != nullptr, "bitmaps while the situation runs");
            }
            // The engines' creators, set with the situation, stay those of
            // the engine models.
            for (uint32_t type : {'engP', 'engC', 'Tprp', 'Tfan', 'eZnJ', 'Tapu'})
                check(getTypeCreator('engn', type) != nullptr, STag(type).getText());
            check(gNeedleManager == nullptr, "no needles after it");
            check(gPackedBitmapManager == nullptr, "no bitmaps after it");
            std::_Exit(failures ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}


// ---------------------------------------------------------------- on the screen

namespace screen_test {

// The frame's pixels as words (palette indices, 5:6:5 or 0x00RRGGBB).
struct SScreen {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

SScreen copyScreen()
{
    SScreen screen;
    screen.width = gFrameBuffer.xSize;
    screen.height = frameRows();
    const int32_t bytes = gFrameBuffer.bitsPerPixel / 8;
    for (int32_t y = 0; y < screen.height; ++y)
        for (int32_t x = 0; x < screen.width; ++x) {
            uint32_t word = 0;
            std::memcpy(&word, gFrameBuffer.rows[y] + x * bytes, static_cast<size_t>(bytes));
            screen.pixels.push_back(word);
        }
    return screen;
}

// The picture alone, drawn row by row at (x, y) at the brightness into a
// blank frame of the screen's size and depth.
SScreen pictureAlone(const char* name, int32_t x, int32_t y, float brightness)
{
    CPackedBitmap picture;
    picture.loadPBM(name, true);
    picture.setBrightness(brightness);
    const SViewportState viewport = saveViewport();
    test_support::MappedFrame blank(gFrameBuffer.xSize, frameRows(), gFrameBuffer.bitsPerPixel);
    setViewport(0, 0, gFrameBuffer.xSize - 1, frameRows() - 1);
    picture.drawRows(x, y);
    SScreen alone = copyScreen();
    restoreViewport(viewport);
    return alone;
}

struct SRect {
    int32_t left, top, right, bottom;  // inclusive
    bool holds(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The points of the area (less the holes) where the screen differs from the
// picture drawn alone; the first one is told.
int32_t differences(const SScreen& screen, const SScreen& alone, SRect area, const std::vector<SRect>& holes)
{
    int32_t count = 0;
    for (int32_t y = area.top; y <= area.bottom; ++y)
        for (int32_t x = area.left; x <= area.right; ++x) {
            bool hole = false;
            for (const SRect& h : holes) hole = hole || h.holds(x, y);
            if (hole || screen.at(x, y) == alone.at(x, y)) continue;
            if (count++ == 0)
                std::fprintf(stderr, "(%d, %d): screen %x, picture %x\n", x, y, screen.at(x, y), alone.at(x, y));
        }
    return count;
}

std::vector<SRect> gaugeRects(const CCockpit& panel, int32_t dx, int32_t dy)
{
    std::vector<SRect> rects;
    for (const auto& gauge : panel.GetGauges())
        rects.push_back({ gauge->GetX() + dx, gauge->GetY() + dy, gauge->GetX() + dx + gauge->GetWidth(),
            gauge->GetY() + dy + gauge->GetHeight() });
    return rects;
}

class QuitAtOnce : public CVRKApp {
public:
    void OnFrame() override { gQuit = 1; }
};

// In the child of a death test: the program's start-up in editor mode on the
// sample world and its cockpit, a few frames run.
void startEditor(QuitAtOnce& app)
{
    installZaveditServices();
    gEditorMode = 1;
    if (!app.InitInstance() || !gSituation) std::_Exit(4);
    gSituation->Start("startup");
    for (int i = 0; i < 3; ++i) gSituation->RunFrame();
}

// The cockpit window opened by its key, one frame later: inside its
// two-pixel border and below the title, at the window's own place, the
// screen holds the mini panel's picture (but for its gauge).
[[noreturn]] void checkCockpitWindow()
{
    QuitAtOnce app;
    startEditor(app);
    gSituation->ToggleCockpitWindow();
    auto* window = dynamic_cast<CCockpitWindow*>(gSituation->FindWindowByTag(STag('cpit')));
    if (!window) std::_Exit(5);
    gSituation->RunFrame();
    const int32_t x = window->GetX();
    const int32_t y = window->GetY();
    if (window->width() != kMiniPanelWidth || window->height() != kMiniPanelHeight ||
        x != screenWidth() / 2 - kMiniPanelWidth / 2 || y != screenHeight() - kMiniPanelHeight) {
        std::fprintf(stderr, "window %d, %d, %d x %d\n", x, y, window->width(), window->height());
        std::_Exit(6);
    }
    const SScreen screen = copyScreen();
    const SScreen alone = pictureAlone("minipanl.pbm", x, y, window->GetPanel().GetBrightness());
    const int32_t title = CFloatingWindow::TitleBitmap() ? CFloatingWindow::TitleBitmap()->height() : 0;
    const SRect inside{ x + 2, y + std::max(title, 2), x + kMiniPanelWidth - 3, y + kMiniPanelHeight - 3 };
    const int32_t wrong = differences(screen, alone, inside, gaugeRects(window->GetPanel(), x, y));
    if (wrong) {
        std::fprintf(stderr, "%d pixels differ\n", wrong);
        std::_Exit(7);
    }
    std::_Exit(0);
}

// The sample aircraft made the user's vehicle, one frame later: the rows of
// its panel below the outside view hold the panel's picture (but for its
// gauges) at scroll (0, 0), and a press on it is the panel's.
[[noreturn]] void checkSampleAircraft()
{
    QuitAtOnce app;
    startEditor(app);
    CAirplane* airplane = cockpit_test::placeSampleAircraft(*gSituation);
    if (!airplane || gUserObject != airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    if (!panel || !panel->GetPicture() || !cockpit->IsActive()) {
        std::fprintf(stderr, "no panel shown\n");
        std::_Exit(6);
    }
    int32_t scrollX = -1, scrollY = -1;
    panel->GetScroll(scrollX, scrollY);
    if (scrollX != 0 || scrollY != 0) {
        std::fprintf(stderr, "scroll %d, %d\n", scrollX, scrollY);
        std::_Exit(7);
    }
    const SScreen screen = copyScreen();
    const SScreen alone = pictureAlone("samppanl.pbm", 0, 0, panel->GetBrightness());
    // Inside the black line the frame ends with round the screen.
    const SRect foot{ 1, kSamplePanelViewRows, screen.width - 2, kSamplePanelHeight - 2 };
    const int32_t wrong = differences(screen, alone, foot, gaugeRects(*panel, 0, 0));
    if (wrong) {
        std::fprintf(stderr, "%d pixels differ\n", wrong);
        std::_Exit(8);
    }
    // A press on the picture is the panel's: the view does not pick
    // what lies behind it.
    static int asked = 0;
    static bool taken = false;
    static bool (*real)(CWorldObject*, int32_t, int32_t) = gSituationHooks.cockpitTakesPoint;
    gSituationHooks.cockpitTakesPoint = [](CWorldObject* vehicle, int32_t px, int32_t py) {
        ++asked;
        taken = real(vehicle, px, py);
        return taken;
    };
    // Only the opaque rows of the picture are the panel's.
    if (real(airplane, 320, 100) || !real(airplane, 320, 400)) {
        std::fprintf(stderr, "the panel's points are not its picture's\n");
        std::_Exit(10);
    }
    static int picked = 0;
    gSituationHooks.selectClickedObject = [](CWorldObject*) { ++picked; };
    CEventHandler* target = nullptr;
    gSituation->OnMouseDown(320, 400, 1, target);
    if (asked != 1 || !taken || picked != 0) {
        std::fprintf(stderr, "asked %d, taken %d, picked %d\n", asked, taken, picked);
        std::_Exit(9);
    }
    std::_Exit(0);
}

// The sample panel's radio faces, one frame after the aircraft became the
// user's: with a comm radio and a transponder the digits' colour (215, 90,
// 0) lies inside the comm face's 'ca01' and the transponder face's 'ida1';
// without them only the panel's picture shows there.
[[noreturn]] void checkSampleRadios(bool withRadios)
{
    QuitAtOnce app;
    startEditor(app);
    CAirplane* airplane = cockpit_test::placeAircraft(*gSituation,
        withRadios ? cockpit_test::aircraftText(cockpit_test::radioSampleAircraftPath())
                   : cockpit_test::sampleAircraftText());
    if (!airplane || gUserObject != airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    if (!panel) std::_Exit(6);
    const SScreen screen = copyScreen();
    const SScreen alone = pictureAlone("samppanl.pbm", 0, 0, panel->GetBrightness());
    const uint32_t digit = gFrameBuffer.bitsPerPixel == 8 ? gColorMap[colorMapIndex(215, 90, 0)] : packRgb(215, 90, 0);
    for (const SSamplePanelRect& r : {kSampleCommActive, kSampleTransponderDigit}) {
        const SRect area{r.left, r.top, r.right, r.bottom};
        int32_t lit = 0;
        for (int32_t y = area.top; y <= area.bottom; ++y)
            for (int32_t x = area.left; x <= area.right; ++x) lit += screen.at(x, y) == digit;
        const int32_t wrong = differences(screen, alone, area, {});
        if (withRadios ? lit == 0 : wrong != 0) {
            std::fprintf(stderr, "(%d, %d): %d digit pixels, %d not the picture's\n", r.left, r.top, lit, wrong);
            std::_Exit(7);
        }
    }
    std::_Exit(0);
}

// The unit's answer to a 'getd' of the group.
double answerOf(CEventHandler& unit, int32_t group)
{
    EventMessage message;
    message.SetReal(0.0);
    unit.ReceiveMessage('getd', group, &message);
    return messageNumber(message);
}

// The sample panel's flight instruments one frame after the sample aircraft
// became the user's vehicle: the attitude indicator holds the aircraft's
// attitude gyro and shows its OFF flag (no pump drives the gyro), the
// altimeter's hundreds needle shows the altimeter's answer less its whole
// thousands, which follows the height through the static port, and the
// gyro's card its heading.
[[noreturn]] void checkSampleInstruments()
{
    QuitAtOnce app;
    startEditor(app);
    CAirplane* airplane = cockpit_test::placeSampleAircraft(*gSituation);
    if (!airplane || gUserObject != airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    if (!panel) std::_Exit(6);
    CHorizonGauge* horizon = nullptr;
    CAltimeterGauge* altimeter = nullptr;
    CDirectionalGyroGauge* gyro = nullptr;
    for (const auto& gauge : panel->GetGauges()) {
        if (auto* h = dynamic_cast<CHorizonGauge*>(gauge.get())) horizon = h;
        if (auto* a = dynamic_cast<CAltimeterGauge*>(gauge.get())) altimeter = a;
        if (auto* g = dynamic_cast<CDirectionalGyroGauge*>(gauge.get())) gyro = g;
    }
    if (!horizon || !altimeter || !gyro) std::_Exit(7);
    CAttitudeIndicator* attitude = horizon->GetAttitudeUnit();
    if (!attitude || attitude->IsDriven() || !horizon->IsFlagShown()) {
        std::fprintf(stderr, "attitude unit %p\n", static_cast<void*>(attitude));
        std::_Exit(8);
    }
    const int32_t x = horizon->GetX() + horizon->GetDrawOffsetX();
    const int32_t y = horizon->GetY() + horizon->GetDrawOffsetY();
    const SScreen flag = pictureAlone("sampflag.pbm", x, y, horizon->GetBrightness());
    const SRect flagRect{ x, y, x + kSampleFlagWidth - 1, y + kSampleFlagHeight - 1 };
    if (const int32_t wrong = differences(copyScreen(), flag, flagRect, {})) {
        std::fprintf(stderr, "%d pixels of the flag differ\n", wrong);
        std::_Exit(9);
    }
    auto* altimeterUnit = dynamic_cast<CAltimeter*>(altimeter->GetRequest().GetReceiver());
    auto* gyroUnit = dynamic_cast<CDirectionalGyro*>(gyro->GetRequest().GetReceiver());
    if (!altimeterUnit || !gyroUnit) std::_Exit(10);
    // The altimeter reads its static port: at three heights the needle
    // shows three readings, each near the height.
    double needles[3] = {};
    const double heights[3] = {1500.0, 3700.0, 12300.0};
    for (int i = 0; i < 3; ++i) {
        SPosition at = airplane->GetPosition();
        at.altitude = heights[i];
        airplane->SetPosition(at);
        airplane->PlacementChanged();
        airplane->UpdateWeather();
        gSituation->RunFrame();
        const float feet = static_cast<float>(answerOf(*altimeterUnit, 'alti'));
        const int32_t whole = static_cast<int32_t>(feet);
        const double hundreds = feet - static_cast<float>(1000 * (whole / 1000));
        needles[i] = altimeter->GetHundredsNeedle().GetValue();
        if (needles[i] != hundreds || std::fabs(feet - heights[i]) > 300.0) {
            std::fprintf(stderr, "at %.0f ft: altitude %f, hundreds needle %f\n", heights[i], feet, needles[i]);
            std::_Exit(11);
        }
    }
    if (needles[0] == needles[1] || needles[1] == needles[2] || needles[0] == needles[2]) {
        std::fprintf(stderr, "needles %f %f %f\n", needles[0], needles[1], needles[2]);
        std::_Exit(13);
    }
    if (gyro->GetValue() != answerOf(*gyroUnit, 'yaw_')) {
        std::fprintf(stderr, "card %f, gyro %f\n", gyro->GetValue(), answerOf(*gyroUnit, 'yaw_'));
        std::_Exit(12);
    }
    std::_Exit(0);
}

// The sample aircraft's switch pressed on its upper half: the next frame
// shows its lever up where it was down.
[[noreturn]] void checkSampleSwitch()
{
    QuitAtOnce app;
    startEditor(app);
    CAirplane* airplane = cockpit_test::placeSampleAircraft(*gSituation);
    if (!airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    auto* sw = panel ? dynamic_cast<CSimpleSwitchGauge*>(panel->FindGauge(STag('swit'))) : nullptr;
    if (!sw || sw->GetIndex() != 0) {
        std::fprintf(stderr, "no switch down on the panel\n");
        std::_Exit(6);
    }
    // Where the lever shows when up, and when down.
    const int32_t x = kSampleSwitchX + kSampleSwitchWidth / 2;
    const int32_t up = kSampleSwitchY + 10;
    const int32_t down = kSampleSwitchY + kSampleSwitchHeight - 10;
    const SScreen before = copyScreen();
    CEventHandler* target = nullptr;
    gSituation->OnMouseDown(x, up, 1, target);
    gSituation->RunFrame();
    const SScreen after = copyScreen();
    if (sw->GetIndex() != 1) {
        std::fprintf(stderr, "switch at %d after the press\n", sw->GetIndex());
        std::_Exit(7);
    }
    if (before.at(x, up) == after.at(x, up) || before.at(x, down) == after.at(x, down)
        || after.at(x, up) != before.at(x, down)) {
        std::fprintf(stderr, "up %x to %x, down %x to %x\n", before.at(x, up), after.at(x, up), before.at(x, down),
            after.at(x, down));
        std::_Exit(8);
    }
    std::_Exit(0);
}

// The sample panel's Collins heads one frame after an aircraft with their
// units became the user's: the tuning unit's main page draws line 1, its
// label "COM1" ending at the line's right edge, and the HF head its channel.
[[noreturn]] void checkSampleCollinsHeads()
{
    QuitAtOnce app;
    startEditor(app);
    CAirplane* airplane = cockpit_test::placeAircraft(*gSituation,
        cockpit_test::aircraftText(cockpit_test::collinsSampleAircraftPath()));
    if (!airplane || gUserObject != airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    if (!panel) std::_Exit(6);
    CCollinsRTUGauge* rtu = nullptr;
    CCollinsHFRadioGauge* hf = nullptr;
    for (const auto& gauge : panel->GetGauges()) {
        if (auto* r = dynamic_cast<CCollinsRTUGauge*>(gauge.get())) rtu = r;
        if (auto* h = dynamic_cast<CCollinsHFRadioGauge*>(gauge.get())) hf = h;
    }
    if (!rtu || !hf || !rtu->GetUnit() || !rtu->GetOwnComm() || !hf->GetRadio()) std::_Exit(7);
    const SScreen screen = copyScreen();
    const uint32_t text = gFrameBuffer.bitsPerPixel == 8 ? gColorMap[colorMapIndex(180, 0, 0)] : packRgb(180, 0, 0);
    auto lit = [&](SRect area) {
        int32_t count = 0;
        for (int32_t y = area.top; y <= area.bottom; ++y)
            for (int32_t x = area.left; x <= area.right; ++x) count += screen.at(x, y) == text;
        return count;
    };
    const int32_t x = rtu->GetX() + rtu->GetDrawOffsetX();
    const int32_t y = rtu->GetY() + rtu->GetDrawOffsetY();
    const int32_t top = y + sampleLineTop(1);
    const int32_t bottom = top + kSampleLineHeight - 1;
    const int32_t right = x + kSampleLineRight;
    // The label ends at the line's right edge (the last glyph's cell may
    // keep a blank column or two); nothing lies past it.
    const int32_t label = lit({right - 3, top, right, bottom});
    const int32_t beyond = lit({right + 1, top, right + 8, bottom});
    const int32_t frequency = lit({x + kSampleLineLeft, top, x + kSampleLineLeft + 40, bottom});
    const int32_t hx = hf->GetX() + hf->GetDrawOffsetX();
    const int32_t hy = hf->GetY() + hf->GetDrawOffsetY();
    const int32_t channel = lit({hx + kSampleChannelLeft, hy + kSampleChannelTop, hx + kSampleChannelRight,
        hy + kSampleChannelBottom});
    if (label == 0 || beyond != 0 || frequency == 0 || channel == 0) {
        std::fprintf(stderr, "label %d, beyond %d, frequency %d, channel %d\n", label, beyond, frequency, channel);
        std::_Exit(8);
    }
    std::_Exit(0);
}

// ---- the sample panel's course deviation indicator

// The sample aircraft with nav radio 1, switched off (or on and tuned to a
// frequency without a station), one frame after it became the user's: the
// indicator holds the radio, its warning flag's picture lies at 'ntpl' and
// its needle stands at the centre frame.
[[noreturn]] void checkSampleCDI(bool switchedOn)
{
    QuitAtOnce app;
    startEditor(app);
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/nav_sample.air", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CAirplane* airplane = cockpit_test::placeAircraft(*gSituation, text);
    if (!airplane || gUserObject != airplane) std::_Exit(5);
    auto* radio = static_cast<CRadio*>(airplane->FindRadio(1, 'navi', 1));
    if (!radio) std::_Exit(6);
    if (switchedOn) {
        radio->SetCircuitState(1);
        radio->SetFrequency(113.3);
    }
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    auto* cdi = panel ? dynamic_cast<CNavigationGauge*>(panel->FindGauge(STag('cdi1'))) : nullptr;
    if (!cdi || cdi->GetSource() != radio) std::_Exit(7);
    if (cdi->GetShownNavFlag() != 'warn' || cdi->GetShownLocalizerFrame() != kSampleCDINeedleFrames / 2) {
        std::fprintf(stderr, "flag %x, needle frame %d\n", cdi->GetShownNavFlag(), cdi->GetShownLocalizerFrame());
        std::_Exit(8);
    }
    const int32_t x = kSampleCDIX + kSampleCDIFlagX;
    const int32_t y = kSampleCDIY + kSampleCDIFlagY;
    const SScreen screen = copyScreen();
    const SScreen alone = pictureAlone("sampcdiw.pbm", x, y, cdi->GetBrightness());
    const SRect flag{ x, y, x + kSampleCDIFlagWidth - 1, y + kSampleCDIFlagHeight - 1 };
    const int32_t wrong = differences(screen, alone, flag, {});
    if (wrong) {
        std::fprintf(stderr, "%d pixels of the warning flag differ\n", wrong);
        std::_Exit(9);
    }
    std::_Exit(0);
}

// The sample panel's fuel selector in an aircraft without fuel tanks: both
// tank messages keep their starting 1, so the "both" frame shows, its band
// in the middle third and not in the outer ones.
[[noreturn]] void checkSampleFuelSelector()
{
    QuitAtOnce app;
    startEditor(app);
    CAirplane* airplane = cockpit_test::placeSampleAircraft(*gSituation);
    if (!airplane) std::_Exit(5);
    gSituation->RunFrame();
    const SScreen screen = copyScreen();
    const int32_t y = kSampleFuelY + kSampleFuelHeight / 2;
    const int32_t third = kSampleFuelWidth / 3;
    const uint32_t left = screen.at(kSampleFuelX + third / 2, y);
    const uint32_t middle = screen.at(kSampleFuelX + third + third / 2, y);
    const uint32_t right = screen.at(kSampleFuelX + 2 * third + third / 2, y);
    if (left != right || middle == left) {
        std::fprintf(stderr, "thirds %x %x %x\n", left, middle, right);
        std::_Exit(6);
    }
    std::_Exit(0);
}


// ---- the screen and radio faces' block

template <class T> T* findGauge(const CCockpit& panel)
{
    for (const auto& gauge : panel.GetGauges())
        if (auto* found = dynamic_cast<T*>(gauge.get())) return found;
    return nullptr;
}

// A 0x00RRGGBB colour as the frame holds it.
uint32_t framePixel(uint32_t colour)
{
    if (gFrameBuffer.bitsPerPixel == 32) return colour;
    return packRgb(static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
        static_cast<int>(colour & 0xFF));
}

// The sample aircraft, level, one frame later: the horizon ball's centre
// pixel on the screen is the centre texel of the sphere picture in the
// centre's shading.
[[noreturn]] void checkHorizonBall()
{
    QuitAtOnce app;
    startEditor(app);
    CAirplane* airplane = cockpit_test::placeSampleAircraft(*gSituation);
    if (!airplane) std::_Exit(5);
    airplane->SetAngles(SVector());
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    auto* gauge = panel ? findGauge<CHorizonBallGauge>(*panel) : nullptr;
    CHorizonBall* ball = gauge ? gauge->GetBall() : nullptr;
    if (!ball || ball->GetWidth() != kSampleBallSize || (gFrameBuffer.bitsPerPixel != 16 && gFrameBuffer.bitsPerPixel != 32)) {
        std::fprintf(stderr, "no ball drawn (%d bits)\n", gFrameBuffer.bitsPerPixel);
        std::_Exit(6);
    }
    const SVector& angles = airplane->GetAngles();
    const int32_t centre = kSampleBallSize / 2;
    const uint32_t expected = ScaleColor(ball->GetTexel(256, 256), static_cast<uint32_t>(ball->GetShading(centre, centre)));
    const uint32_t shown = copyScreen().at(kSampleBallX + centre, kSampleBallY + centre);
    if (ball->GetTexel(256, 256) != kSampleGroundColour || shown != framePixel(expected)) {
        std::fprintf(stderr, "centre %x, expected %x (pitch %g, bank %g)\n", shown, framePixel(expected), angles.x,
            angles.z);
        std::_Exit(7);
    }
    std::_Exit(0);
}

// A vehicle of the FMS, the KLN 89 and the KMA 26 with a panel of their three
// faces: once the aircraft is ready, one frame sizes the FMS picture to the
// face's screen and the KLN 89's power knob flips the receiver's power.
[[noreturn]] void checkRadioFaces()
{
    QuitAtOnce app;
    startEditor(app);
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/avionics_faces.air", std::ios::binary);
    CAirplane* airplane = cockpit_test::placeAircraft(
        *gSituation, std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    if (!airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    auto* fms = panel ? findGauge<CUniversalFMSGauge>(*panel) : nullptr;
    auto* kln = panel ? findGauge<CBKGPSKLN89Gauge>(*panel) : nullptr;
    auto* kma = panel ? findGauge<CBKAudioKMA26Gauge>(*panel) : nullptr;
    if (!fms || !kln || !kma) {
        std::fprintf(stderr, "panel %p with %zu gauges\n", static_cast<void*>(panel),
            panel ? panel->GetGauges().size() : size_t(0));
        std::_Exit(6);
    }
    try {
        airplane->SetReady();
        cockpit->UpdateAllGauges();
        gSituation->RunFrame();
    } catch (const VRK_BasicException& error) {
        std::fprintf(stderr, "%s\n", error.getMessage());
        std::_Exit(10);
    }
    if (!fms->GetUnit() || fms->GetUnit()->GetDisplayWidth() != 120 || fms->GetUnit()->GetDisplayHeight() != 55) {
        std::fprintf(stderr, "FMS picture %d x %d\n", fms->GetUnit() ? fms->GetUnit()->GetDisplayWidth() : -1,
            fms->GetUnit() ? fms->GetUnit()->GetDisplayHeight() : -1);
        std::_Exit(7);
    }
    if (!kln->GetReceiver() || !kma->GetRadio()) std::_Exit(8);
    const int32_t before = kln->GetReceiver()->getPowerOn();
    CEventHandler* capture = nullptr;
    kln->OnMouseDown(kln->GetX() + 5, kln->GetY() + 5, 1, capture);
    if (kln->GetReceiver()->getPowerOn() == before) {
        std::fprintf(stderr, "power stays %d\n", before);
        std::_Exit(9);
    }
    std::_Exit(0);
}

// The FMS of the radio faces' aircraft, flying north 5,000 ft above where
// it was placed in the weather's 20-kt wind from 360: its NAV page shows a
// 20-kt headwind and the wind "020/000T".
[[noreturn]] void checkFMSWind()
{
    QuitAtOnce app;
    startEditor(app);
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/avionics_faces.air", std::ios::binary);
    CAirplane* airplane = cockpit_test::placeAircraft(
        *gSituation, std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    if (!airplane || !gWeather) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    auto* gauge = panel ? findGauge<CUniversalFMSGauge>(*panel) : nullptr;
    if (!gauge) std::_Exit(6);
    airplane->SetReady();
    cockpit->UpdateAllGauges();
    gSituation->RunFrame();
    CFMSys* fms = gauge->GetUnit();
    if (!fms) std::_Exit(7);
    CWeatherStatus status = gWeather->GetWeatherStatus();
    status.windSpeed = 20;
    status.windHeading = 360;
    status.windGust = kUnsetInteger;
    status.windVariable = false;
    gWeather->SetWeatherStatus(status);
    SPosition at = airplane->GetPosition();
    at.altitude += 5000.0;
    airplane->SetPosition(at);
    airplane->SetAngles(SVector());
    airplane->PlacementChanged();
    windMode = 1;
    // The object's weather data (made by its first weather step) blends a
    // new wind in over 5 s of its timers.
    airplane->UpdateWeather();
    auto* weather = dynamic_cast<CObjectWeatherData*>(airplane->GetWeatherData());
    if (!weather) std::_Exit(8);
    weather->UpdateTimers(6.0f);
    airplane->UpdateWeather();
    fms->SetCircuitState(1);
    fms->screen = CFMSys::kNav;
    fms->Update(0.1);
    const std::string headwind(reinterpret_cast<const char*>(fms->text[9]), 12);
    const std::string wind(reinterpret_cast<const char*>(fms->text[10]) + 5, 8);
    if (headwind != "Headwind 020" || wind != "020/000T") {
        std::fprintf(stderr, "[%s] [%s], height %.0f ft, wind %.2f ft/s\n", headwind.c_str(), wind.c_str(),
            airplane->GetHeightAboveGround(), airplane->GetWindSpeed());
        std::_Exit(9);
    }
    std::_Exit(0);
}

// ---- end of the screen and radio faces' block


// The Collins aircraft (tests/data/cockpit/collins.air) made the user's
// vehicle, one frame later: each gauge found its subsystem, the displays'
// surfaces are their gauges' rectangles (the AD's its screen moved by the
// gauge's position) and the radar's picture is the size of its screen.
[[noreturn]] void checkCollinsAircraft()
{
    QuitAtOnce app;
    startEditor(app);
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/collins.air", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CAirplane* airplane = cockpit_test::placeAircraft(*gSituation, text);
    if (!airplane || gUserObject != airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    if (!panel || panel->GetGauges().size() != 3) {
        std::fprintf(stderr, "no Collins panel\n");
        std::_Exit(6);
    }
    auto* ad = dynamic_cast<CCollinsADGauge*>(panel->GetGauges()[0].get());
    auto* mnd = dynamic_cast<CCollinsMNDGauge*>(panel->GetGauges()[1].get());
    auto* radar = dynamic_cast<CWeatherRadarGauge*>(panel->GetGauges()[2].get());
    auto* systems = dynamic_cast<CSystems*>(airplane->GetSystems());
    if (!ad || !mnd || !radar || !systems || !ad->GetDisplay() || !mnd->GetDisplay() || !radar->GetRadar() ||
        static_cast<CSubsystem*>(ad->GetDisplay()) != systems->FindSubsystemOfType('cadd') ||
        static_cast<CSubsystem*>(mnd->GetDisplay()) != systems->FindSubsystemOfType('cmnd') ||
        radar->GetRadar() != systems->FindSubsystemOfType('wrdr')) {
        std::fprintf(stderr, "the gauges did not find their subsystems: %d %d %d %d, %p %p %p, %p %p %p\n", !!ad, !!mnd,
            !!radar, !!systems, ad ? static_cast<void*>(ad->GetDisplay()) : nullptr,
            mnd ? static_cast<void*>(mnd->GetDisplay()) : nullptr, radar ? static_cast<void*>(radar->GetRadar()) : nullptr,
            systems ? static_cast<void*>(systems->FindSubsystemOfType('cadd')) : nullptr,
            systems ? static_cast<void*>(systems->FindSubsystemOfType('cmnd')) : nullptr,
            systems ? static_cast<void*>(systems->FindSubsystemOfType('wrdr')) : nullptr);
        std::_Exit(7);
    }
    const auto surfaceIs = [](const CDrawSurface& surface, int32_t x, int32_t y, int32_t width, int32_t height) {
        if (surface.originX() == x && surface.originY() == y && surface.width() == width && surface.height() == height)
            return true;
        std::fprintf(stderr, "surface %d, %d, %d x %d; not %d, %d, %d x %d\n", surface.originX(), surface.originY(),
            surface.width(), surface.height(), x, y, width, height);
        return false;
    };
    const CClickArea& screen = ad->GetScreen();
    const bool adPlaced = surfaceIs(*ad->GetDisplay(), ad->GetX() + ad->GetDrawOffsetX() + screen.Left(),
        ad->GetY() + ad->GetDrawOffsetY() + screen.Top(), screen.Right() - screen.Left(), screen.Bottom() - screen.Top());
    const bool mndPlaced = surfaceIs(*mnd->GetDisplay(), mnd->GetX() + mnd->GetDrawOffsetX(),
        mnd->GetY() + mnd->GetDrawOffsetY(), mnd->GetWidth(), mnd->GetHeight());
    const CClickArea& radarScreen = radar->GetScreen();
    const bool radarSized = radar->GetRadar()->width == radarScreen.Right() - radarScreen.Left() &&
        radar->GetRadar()->height == radarScreen.Bottom() - radarScreen.Top();
    if (!radarSized) std::fprintf(stderr, "radar %d x %d\n", radar->GetRadar()->width, radar->GetRadar()->height);
    std::_Exit(adPlaced && mndPlaced && radarSized && screen.Right() > screen.Left() ? 0 : 8);
}

} // namespace screen_test

class CockpitScreenTest : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        std::string error;
        ASSERT_TRUE(writeSampleWorld((mRoot / "data").string(), &error)) << error;
        ASSERT_TRUE(writeSampleCockpit((mRoot / "data").string(), &error)) << error;
        // The panel of the radio faces' vehicle.
        ASSERT_TRUE(writeSampleFile("data/faces.pnl", kFacesPanel));
        // The KLN 89 starts with the magnetic model.
        std::ifstream model(std::string(ZAV_TEST_DATA_DIR) + "/wmm/WMM2020.COF", std::ios::binary);
        std::ostringstream bytes;
        bytes << model.rdbuf();
        ASSERT_TRUE(writeSampleFile("data/MAGVAR.DAT", bytes.str()));
    }
    static constexpr const char* kFacesPanel =
        "<bgno>\n<panl>\nsamppanl.pbm\n<3Dxy>\n0\n0\n<3Dsz>\n640\n280\n<home>\n480\n0\n0\n"
        "<gage>\nufms\n<bgno>\n<size>\n20\n300\n200\n150\n<conn>\nufms\n<usr1>\n7\n"
        "<scrn>\n<bgno>\n<rect>\n10\n10\n130\n65\n<endo>\n<endo>\n"
        "<gage>\nkl89\n<bgno>\n<size>\n240\n300\n320\n80\n<radi>\ngpsr\n1\n"
        "<ca22>\n<bgno>\n<rect>\n0\n0\n10\n10\n<endo>\n<endo>\n"
        "<gage>\nkma2\n<bgno>\n<size>\n240\n400\n320\n40\n<radi>\nadio\n1\n"
        "<ca01>\n<bgno>\n<rect>\n0\n0\n10\n10\n<endo>\n<endo>\n"
        "<endo>\n";
};

TEST_F(CockpitScreenTest, TheCockpitWindowShowsTheMiniPanelAtItsPlace)
{
    EXPECT_EXIT(screen_test::checkCockpitWindow(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheSampleRadioFacesDrawTheirDigitsOnlyWithTheRadios)
{
    EXPECT_EXIT(screen_test::checkSampleRadios(true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(screen_test::checkSampleRadios(false), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheSampleCourseIndicatorWarnsWithoutASignal)
{
    EXPECT_EXIT(screen_test::checkSampleCDI(false), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(screen_test::checkSampleCDI(true), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheSampleAircraftsPanelCoversTheViewsFootAndTakesItsPresses)
{
    EXPECT_EXIT(screen_test::checkSampleAircraft(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheSampleFlightInstrumentsShowTheirUnits)
{
    EXPECT_EXIT(screen_test::checkSampleInstruments(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, ThePressedSampleSwitchShowsItsOtherFrame)
{
    EXPECT_EXIT(screen_test::checkSampleSwitch(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheSampleCollinsHeadsDrawTheirFirstFrame)
{
    EXPECT_EXIT(screen_test::checkSampleCollinsHeads(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheSampleFuelSelectorShowsBoth)
{
    EXPECT_EXIT(screen_test::checkSampleFuelSelector(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheHorizonBallShowsTheLevelCentreTexel)
{
    EXPECT_EXIT(screen_test::checkHorizonBall(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheRadioFacesFindTheirUnits)
{
    EXPECT_EXIT(screen_test::checkRadioFaces(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheFMSShowsTheWeathersWindInKnots)
{
    EXPECT_EXIT(screen_test::checkFMSWind(), ::testing::ExitedWithCode(0), "");
}

TEST(CockpitProgramWiring, StartUpInstallsTheScreenAndRadioFaces)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            auto made = [](uint32_t tag) {
                CreationCallback create = getTypeCreator('gage', tag);
                return std::unique_ptr<CStreamableObject>(create ? create() : nullptr);
            };
            const bool all = dynamic_cast<CHorizonBallGauge*>(made('hbal').get()) &&
                dynamic_cast<CDigitsReadoutGauge*>(made('drog').get()) &&
                dynamic_cast<CUniversalFMSGauge*>(made('ufms').get()) &&
                dynamic_cast<CBKGPSKLN89Gauge*>(made('kl89').get()) &&
                dynamic_cast<CBKAudioKMA26Gauge*>(made('kma2').get());
            std::_Exit(all ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CockpitScreenTest, TheCollinsGaugesPlaceTheirDisplaysAndSizeTheRadar)
{
    // The aircraft's panel lies beside the sample panel.
    std::filesystem::path folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mRoot))
        if (entry.path().filename() == "sample.pnl") folder = entry.path().parent_path();
    ASSERT_FALSE(folder.empty());
    std::filesystem::copy_file(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/collins.pnl", folder / "collins.pnl");
    EXPECT_EXIT(screen_test::checkCollinsAircraft(), ::testing::ExitedWithCode(0), "");
}

TEST(CockpitProgramWiring, StartUpInstallsTheEngineMonitorAndCabinPressureGauges)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            const bool all = madeAs<CMalibuEngineMonitorGauge>('pmem') && madeAs<CMalibuCHTIndicatorGauge>('mcht') &&
                madeAs<CMalibuCHTButtonGauge>('mchb') && madeAs<CCabinPressureRateKnobGauge>('cprk') &&
                madeAs<CCabinPressureGauge>('cprs');
            std::_Exit(all ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

// ---------------------------------------------------------------- the autopilot faces

namespace {
namespace autopilot_program_test {

using screen_test::QuitAtOnce;
using screen_test::startEditor;

// The panel of the autopilot aircraft: a KFC 150 face on the autopilot
// panel AP01 and a Hawker controller on the master panel MAP1, each with
// its areas in a row 20 points apart, and an altitude preselector on AP01
// with its knob at the right end.
std::string autopilotPanel()
{
    auto areas = [](const char* const* tags, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += std::string("<") + tags[i] + ">\n<bgno>\n<rect>\n" + std::to_string(20 * i) + "\n0\n" +
                std::to_string(20 * i + 10) + "\n10\n<endo>\n";
        }
        return text;
    };
    const char* const kfc[] = {"ca01", "ca02", "ca03", "ca04", "ca05", "ca06", "ca07", "ca08", "ca09", "ca10", "ca11"};
    const char* const hawker[] = {"left", "rght", "up__", "down", "xfer", "turb", "ydon", "ydof", "apon", "apof"};
    return "<bgno>\n<panl>\nsamppanl.pbm\n<3Dxy>\n0\n0\n<3Dsz>\n640\n280\n<home>\n480\n0\n0\n"
           "<gage>\nkf15\n<bgno>\n<size>\n20\n300\n240\n40\n<conn>\nAP01\n<usr1>\n7\n" +
        areas(kfc, 11) +
        "<endo>\n"
        "<gage>\nhapp\n<bgno>\n<size>\n20\n360\n240\n40\n<conn>\nMAP1\n" +
        areas(hawker, 10) +
        "<endo>\n"
        "<gage>\napre\n<bgno>\n<size>\n20\n420\n240\n40\n<conn>\nAP01\n<usr1>\n7\n"
        "<thou>\n0\n0\n<hund>\n40\n0\n<ones>\n80\n0\n"
        "<knob>\n<bgno>\n<rect>\n200\n0\n239\n39\n<endo>\n"
        "<aler>\n<bgno>\n<rect>\n160\n0\n199\n39\n<endo>\n<endo>\n<endo>\n";
}

// The autopilot aircraft made the user's vehicle, one frame drawn: the
// KFC 150 face and the preselector hold the autopilot panel AP01, whose
// manager holds the loops of its configuration file; a press on FD and then
// on HDG turns both on, as the systems' data request reads back, and the
// next frame engages the heading hold. The Hawker controller holds the
// master panel, which selects between two KFC 200 sides.
[[noreturn]] void checkAutopilotFaces()
{
    QuitAtOnce app;
    startEditor(app);
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/autopilot_faces.air", std::ios::binary);
    CAirplane* airplane = cockpit_test::placeAircraft(
        *gSituation, std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    if (!airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    auto* kfc = panel ? screen_test::findGauge<CBKKFC150Gauge>(*panel) : nullptr;
    auto* hawker = panel ? screen_test::findGauge<CHawkerAPPanel>(*panel) : nullptr;
    auto* preselect = panel ? screen_test::findGauge<CAnalogAltPreselectGauge>(*panel) : nullptr;
    auto* systems = dynamic_cast<CSystems*>(airplane->GetSystems());
    if (!kfc || !hawker || !preselect || !systems) {
        std::fprintf(stderr, "panel %p, systems %p\n", static_cast<void*>(panel), static_cast<void*>(systems));
        std::_Exit(6);
    }
    try {
        airplane->SetReady();
        cockpit->UpdateAllGauges();
        gSituation->RunFrame();
    } catch (const VRK_BasicException& error) {
        std::fprintf(stderr, "%s\n", error.getMessage());
        std::_Exit(10);
    }
    auto* autopilot = dynamic_cast<CAutopilotPanel*>(systems->FindSubsystemOfType('K150'));
    auto* master = dynamic_cast<CAutopilotMasterPanel*>(systems->FindSubsystemOfType('MrAp'));
    if (!autopilot || !master || kfc->GetPanel() != autopilot || preselect->GetAutopilot() != autopilot) {
        std::fprintf(stderr, "the faces do not hold the panel: %p %p\n", static_cast<void*>(autopilot),
            static_cast<void*>(kfc->GetPanel()));
        std::_Exit(7);
    }
    if (autopilot->GetManager().GetLoopCount() != 7 || !autopilot->IsPanelActive()) {
        std::fprintf(stderr, "loops %d, active %d\n", autopilot->GetManager().GetLoopCount(),
            autopilot->IsPanelActive() ? 1 : 0);
        std::_Exit(8);
    }
    CAutopilotPanel* first = master->GetSide(1);
    CAutopilotPanel* second = master->GetSide(2);
    if (!first || !second || first == second || master->GetSelection() != 1 ||
        hawker->GetUnit() != static_cast<CAutopilotMasterPanelRole*>(master)) {
        std::fprintf(stderr, "sides %p %p selection %d unit %p\n", static_cast<void*>(first),
            static_cast<void*>(second), master->GetSelection(), static_cast<void*>(hawker->GetUnit()));
        std::_Exit(12);
    }
    // FD is the tenth area, HDG the second, 20 points apart.
    for (int32_t area : {9, 1}) {
        const int32_t x = kfc->GetX() + 20 * area + 5, y = kfc->GetY() + 5;
        CEventHandler* capture = nullptr;
        kfc->OnMouseDown(x, y, 1, capture);
        kfc->MouseReleased(x, y, 1);
    }
    int32_t heading = 0;
    const bool answered = gAircraftSystemsHooks.getData && gAircraftSystemsHooks.getData(*airplane, '_Hdg', heading);
    if (!autopilot->IsFlightDirectorEngaged() || !autopilot->IsHdgMode() || !answered || heading != 1) {
        std::fprintf(stderr, "FD %d HDG %d answered %d heading %d\n", autopilot->IsFlightDirectorEngaged() ? 1 : 0,
            autopilot->IsHdgMode() ? 1 : 0, answered ? 1 : 0, heading);
        std::_Exit(9);
    }
    // The frame runs the panel: the heading hold follows the bug, and with
    // the flight director alone the ailerons stay the pilot's.
    gSituation->RunFrame();
    auto* ailerons = dynamic_cast<CAeroControl*>(systems->FindSubsystemOfType('ailr'));
    if (!autopilot->GetManager().IsEngaged('ahdg') || !ailerons || ailerons->GetAutopilotInput() != 0.0) {
        std::fprintf(stderr, "ahdg %d\n", autopilot->GetManager().IsEngaged('ahdg'));
        std::_Exit(13);
    }
    // The Hawker face's AP-on engages the selected side; XFER moves it.
    const auto press = [hawker](int32_t area) {
        const int32_t x = hawker->GetX() + 20 * area + 5, y = hawker->GetY() + 5;
        CEventHandler* capture = nullptr;
        hawker->OnMouseDown(x, y, 1, capture);
        hawker->MouseHeld(x, y, 1);
        hawker->MouseReleased(x, y, 1);
    };
    press(8);
    if (first->GetAutopilot() != 1 || second->GetAutopilot() != 0) {
        std::fprintf(stderr, "AP on: %d %d\n", first->GetAutopilot(), second->GetAutopilot());
        std::_Exit(14);
    }
    press(4);
    if (first->GetAutopilot() != 0 || second->GetAutopilot() != 1 || master->GetSelection() != 2) {
        std::fprintf(stderr, "XFER: %d %d\n", first->GetAutopilot(), second->GetAutopilot());
        std::_Exit(11);
    }
    std::_Exit(0);
}

} // namespace autopilot_program_test

TEST_F(CockpitScreenTest, TheAutopilotFacesDriveThePanelAndTheMasterMovesTheEngagement)
{
    ASSERT_TRUE(writeSampleFile("data/autopilot.pnl", autopilot_program_test::autopilotPanel()));
    std::ifstream loops(std::string(ZAV_TEST_DATA_DIR) + "/atc/test.fcs", std::ios::binary);
    ASSERT_TRUE(writeSampleFile("world/test.fcs",
        std::string(std::istreambuf_iterator<char>(loops), std::istreambuf_iterator<char>())));
    EXPECT_EXIT(autopilot_program_test::checkAutopilotFaces(), ::testing::ExitedWithCode(0), "");
}

TEST(CockpitProgramWiring, StartUpInstallsTheAutopilotFaces)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            const bool all = madeAs<CBKKFC150Gauge>('kf15') &&
                madeAs<CBKKAP140Gauge>('ka14') && madeAs<CBKFC200Gauge>('kf20') &&
                madeAs<CBasicKingAutopilotGauge>('atop') &&
                madeAs<CVerticalRateAltGauge>('vert') && madeAs<CHawkerAPPanel>('happ');
            std::_Exit(all ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

// ---- the engine instruments of the sample panel

namespace {

namespace engine_screen_test {

// The colour frame k of the set puts on a screen of the program's depth.
uint32_t engineDigitColour(CPackedBitmapSet& digits, int32_t k)
{
    const SViewportState viewport = saveViewport();
    test_support::MappedFrame blank(gFrameBuffer.xSize, frameRows(), gFrameBuffer.bitsPerPixel);
    setViewport(0, 0, gFrameBuffer.xSize - 1, frameRows() - 1);
    digits.getBitmap(k)->drawRows(0, 0);
    const uint32_t colour = screen_test::copyScreen().at(1, 1);
    restoreViewport(viewport);
    return colour;
}

// The sample aircraft with an engine, its tachometer and a Hobbs meter of
// 123.4 hours (tests/data/cockpit/engine_sample.air), at 15:30:00, one frame
// later: the clock's hands stand at 105 and 180 degrees, and the wheels of
// the tachometer's hour meter show the digit frames 0, 1, 2 and 3.
[[noreturn]] void checkSampleEngineGauges()
{
    screen_test::QuitAtOnce app;
    screen_test::startEditor(app);
    CVRKTime time;
    gSituation->GetTimeOfDay(time);
    time.SetTime(15, 30, 0, 0);
    gSituation->SetTimeOfDay(time);
    CAirplane* airplane = cockpit_test::placeAircraft(
        *gSituation, cockpit_test::aircraftText(std::string(ZAV_TEST_DATA_DIR) + "/cockpit/engine_sample.air"));
    if (!airplane || gUserObject != airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    CTachometerGauge* tach = nullptr;
    CAnalogClockGauge* clock = nullptr;
    if (panel) {
        for (const auto& gauge : panel->GetGauges()) {
            if (auto* t = dynamic_cast<CTachometerGauge*>(gauge.get())) tach = t;
            if (auto* c = dynamic_cast<CAnalogClockGauge*>(gauge.get())) clock = c;
        }
    }
    if (!tach || !clock || tach->GetX() != kSampleTachX || clock->GetY() != kSampleClockY) {
        std::fprintf(stderr, "the sample panel has no tachometer or clock\n");
        std::_Exit(6);
    }
    const double hourHand = clock->GetSecondNeedle().GetValue();
    const double minuteHand = clock->GetFirstNeedle().GetValue();
    if (hourHand != 105.0 || minuteHand != 180.0) {
        std::fprintf(stderr, "hands %f and %f\n", hourHand, minuteHand);
        std::_Exit(7);
    }
    CHobbsMeterGauge& hobbs = tach->GetHobbsMeter();
    CPackedBitmapSet* digits = hobbs.GetDigits();
    if (!digits || digits->numBitmaps() != 10 || !hobbs.GetRequest().GetReceiver()) {
        std::fprintf(stderr, "the hour meter has no digits or no meter\n");
        std::_Exit(8);
    }
    std::vector<uint32_t> colours;
    for (int32_t k = 0; k < 10; ++k) colours.push_back(engineDigitColour(*digits, k));
    const screen_test::SScreen screen = screen_test::copyScreen();
    for (int32_t wheel = 0; wheel < 4; ++wheel) {
        const int32_t x = kSampleHobbsX + hobbs.GetDrawOffsetX() + wheel * kSampleHobbsDigitWidth + 1;
        const int32_t y = kSampleHobbsY + hobbs.GetDrawOffsetY() + 2;
        const auto shown = std::find(colours.begin(), colours.end(), screen.at(x, y));
        if (shown == colours.end() || shown - colours.begin() != wheel) {
            std::fprintf(stderr, "wheel %d shows %x, frame %d\n", wheel, screen.at(x, y),
                static_cast<int>(shown - colours.begin()));
            std::_Exit(9);
        }
    }
    std::_Exit(0);
}

} // namespace engine_screen_test

TEST_F(CockpitScreenTest, TheSampleClockAndHourMeterShowTheTimeAndTheHours)
{
    EXPECT_EXIT(engine_screen_test::checkSampleEngineGauges(), ::testing::ExitedWithCode(0), "");
}

} // namespace

// ---------------------------------------------------------------- the King faces in the program

#include "avionics/radio/kx155_radio.h"
#include "cockpit/king/king_adf_gauge.h"
#include "cockpit/king/king_navcomm_gauge.h"
#include "cockpit/king/king_transponder_gauges.h"
#include "render/draw2d/bit_font.h"
#include "shell/startup/global_fonts.h"

namespace {

namespace king_screen_test {

// A panel of the KX 155, KT 76 and KR 87 faces over the sample picture.
constexpr const char* kKingPanel =
    "<bgno>\n<panl>\nsamppanl.pbm\n<3Dxy>\n0\n0\n<3Dsz>\n640\n280\n<home>\n480\n0\n0\n"
    "<gage>\nk155\n<bgno>\n<size>\n20\n300\n230\n40\n<radi>\nkx15\n1\n<endo>\n"
    "<gage>\nkt76\n<bgno>\n<size>\n20\n360\n200\n30\n<radi>\nkt76\n1\n<endo>\n"
    "<gage>\nkr87\n<bgno>\n<size>\n260\n360\n160\n30\n<radi>\nadfr\n1\n<endo>\n"
    "<endo>\n";

// An aircraft of the three units (powered without wires), the KX 155's
// comm active 118.0 set in the file, and the panel above as its cockpit.
std::string kingAircraft()
{
    return "<bgno>\n"
           "<ckmg>\n<bgno>\n<ckpt>\nmain\nkingface.pnl\n<endo>\n"
           "<cmgr>\n<bgno>\n<came>\ncock\n<bgno>\n<panl>\n<bgno>\n<id__>\nmain\n<main>\n<endo>\n<endo>\n<endo>\n"
           "<wing>\n<bgno>\n<foil>\n<bgno>\n<name>\nA\n<lift>\n<bgno>\n<cof1>\n5\n<endo>\n"
           "<drag>\n<bgno>\n<ply1>\n<bgno>\n<coef>\n0.05\n<endo>\n<endo>\n<cLmx>\n1.4\n<samx>\n0.3\n<samn>\n-0.2\n"
           "<endo>\n<wing>\n<bgno>\n<name>\nwing\n<foil>\nA\n<area>\n174\n<endo>\n<endo>\n"
           "<elec>\nelec\n<bgno>\n"
           "<subs>\nkx15\n<bgno>\n<coma>\n118.0\n<endo>\n"
           "<subs>\nkt76\n<bgno>\n<endo>\n"
           "<subs>\nadfr\n<bgno>\n<endo>\n"
           "<endo>\n"
           "<rdmn>\n<bgno>\n"
           "<rdio>\nkx15\n1\n<bgno>\n<endo>\n"
           "<rdio>\nkt76\n1\n<bgno>\n<endo>\n"
           "<rdio>\nadfr\n1\n<bgno>\n<endo>\n"
           "<endo>\n"
           "<endo>\n";
}

// One frame after the aircraft became the user's: each face holds its unit,
// and "118.00" in the digit font ends 5 pixels left of the KX 155's comm
// anchor (the face's x + 56) on its text row (the face's y + 7): the screen
// holds digit pixels there, and drawing the text once more at that place
// changes none of them.
[[noreturn]] void checkKingFaces()
{
    screen_test::QuitAtOnce app;
    screen_test::startEditor(app);
    CAirplane* airplane = cockpit_test::placeAircraft(*gSituation, kingAircraft());
    if (!airplane || gUserObject != airplane) std::_Exit(5);
    gSituation->RunFrame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    auto* kx155 = panel ? screen_test::findGauge<CBKNavCommKX155Gauge>(*panel) : nullptr;
    auto* kt76 = panel ? screen_test::findGauge<CBKXPDRKT76Gauge>(*panel) : nullptr;
    auto* kr87 = panel ? screen_test::findGauge<CBKADFKR87Gauge>(*panel) : nullptr;
    if (!kx155 || !kt76 || !kr87 || !kx155->GetSet() || !kt76->GetTransponder() || !kr87->GetADF()) {
        std::fprintf(stderr, "faces %d %d %d\n", !!kx155, !!kt76, !!kr87);
        std::_Exit(6);
    }
    if (!kx155->GetSet()->IsPowered() || kx155->GetSet()->GetCommFrequency(0) != 118.0 || !gDigitalFont) {
        std::fprintf(stderr, "the set is off or tuned to %f\n", kx155->GetSet()->GetCommFrequency(0));
        std::_Exit(7);
    }
    const screen_test::SScreen before = screen_test::copyScreen();
    CBitFont& font = *gDigitalFont;
    const int32_t end = kx155->GetX() + kx155->GetDrawOffsetX() + 56 - 5;
    const int32_t row = kx155->GetY() + kx155->GetDrawOffsetY() + 7;
    const char* text = "118.00";
    const int32_t start = end - font.getTextWidth(text) + 1;
    const uint32_t digit = gFrameBuffer.bitsPerPixel == 8 ? gColorMap[colorMapIndex(215, 90, 0)] : packRgb(215, 90, 0);
    int32_t lit = 0;
    for (int32_t y = row; y < row + font.lineHeight(); ++y)
        for (int32_t x = start; x <= end; ++x) lit += before.at(x, y) == digit;
    // The whole screen is the clip window, so that the text is drawn.
    gFrameBuffer.xMin = 0;
    gFrameBuffer.yMin = 0;
    gFrameBuffer.xMax = before.width - 1;
    gFrameBuffer.yMax = before.height - 1;
    auto changedByText = [&](int32_t from) {
        CBitFont::setTrueColor(215, 90, 0);
        int32_t x = from;
        for (const char* c = text; *c; ++c)
            x += font.drawChar(static_cast<unsigned char>(*c), x, row, kFontTrueColor, kNoShadow);
        const screen_test::SScreen after = screen_test::copyScreen();
        int32_t changed = 0;
        for (size_t i = 0; i < before.pixels.size(); ++i) changed += before.pixels[i] != after.pixels[i];
        return changed;
    };
    const int32_t changed = changedByText(start);
    // One column further the same text does change the screen.
    const int32_t shifted = changedByText(start + 1);
    if (lit == 0 || changed != 0 || shifted == 0) {
        std::fprintf(stderr, "%d digit pixels, %d changed by the text again, %d by it shifted\n", lit, changed, shifted);
        std::_Exit(8);
    }
    std::_Exit(0);
}

} // namespace king_screen_test

TEST_F(CockpitScreenTest, TheKingFacesFindTheirUnitsAndTheKX155ShowsItsCommFrequency)
{
    ASSERT_TRUE(writeSampleFile("data/kingface.pnl", king_screen_test::kKingPanel));
    EXPECT_EXIT(king_screen_test::checkKingFaces(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- the radio keys in the program

namespace radio_keys_test {

// Free keys the test's key file gives the commands (scan codes).
constexpr int32_t kTransponderKey = 21; // Y: "Select Transponder"
constexpr int32_t kADFKey = 22;         // U: "Select ADF"
constexpr int32_t kOBSKey = 36;         // J: "Select OBS"
constexpr int32_t kIncreaseKey = 26;    // [: "Increase Value"
constexpr int32_t kOne = 2;             // the "1" and "2" keys
constexpr int32_t kTwo = 3;
constexpr int32_t kLightKey = 38;       // L, "Lights (Panel)" by default

// A KT 76, two ADF faces under an ADF group and a course indicator under an
// OBS group.
constexpr const char* kPanel =
    "<bgno>\n<panl>\nsamppanl.pbm\n<3Dxy>\n0\n0\n<3Dsz>\n640\n280\n<home>\n480\n0\n0\n"
    "<gage>\nkt76\n<bgno>\n<unid>\nxpdr\n<size>\n20\n300\n200\n30\n<radi>\nkt76\n1\n<endo>\n"
    "<gage>\nkr87\n<bgno>\n<unid>\nadfa\n<size>\n20\n340\n160\n30\n<radi>\nadfr\n1\n<endo>\n"
    "<gage>\nadf_\n<bgno>\n<unid>\nadfb\n<size>\n200\n340\n160\n30\n<radi>\nadfr\n1\n<endo>\n"
    "<gage>\nagrp\n<bgno>\n<adf1>\nadfa\n<adf2>\nadfb\n<endo>\n"
    "<gage>\nnavg\n<bgno>\n<unid>\ncdi1\n<size>\n400\n300\n60\n60\n"
    "<obs_>\nsampcdik.pbg\n0\n0\n5\n5\nnavg\n<radi>\nnavi\n1\n<endo>\n"
    "<gage>\nogrp\n<bgno>\n<nav1>\ncdi1\n<endo>\n"
    "<endo>\n";

// The transponder, the ADF and nav radio 1 (powered without wires) and the
// OBS unit, with the panel above.
std::string aircraft()
{
    return "<bgno>\n"
           "<ckmg>\n<bgno>\n<ckpt>\nmain\nradiokey.pnl\n<endo>\n"
           "<cmgr>\n<bgno>\n<came>\ncock\n<bgno>\n<panl>\n<bgno>\n<id__>\nmain\n<main>\n<endo>\n<endo>\n<endo>\n"
           "<wing>\n<bgno>\n<foil>\n<bgno>\n<name>\nA\n<lift>\n<bgno>\n<cof1>\n5\n<endo>\n"
           "<drag>\n<bgno>\n<ply1>\n<bgno>\n<coef>\n0.05\n<endo>\n<endo>\n<cLmx>\n1.4\n<samx>\n0.3\n<samn>\n-0.2\n"
           "<endo>\n<wing>\n<bgno>\n<name>\nwing\n<foil>\nA\n<area>\n174\n<endo>\n<endo>\n"
           "<elec>\nelec\n<bgno>\n"
           "<subs>\nkt76\n<bgno>\n<endo>\n"
           "<subs>\nadfr\n<bgno>\n<endo>\n"
           "<subs>\nnavi\n<bgno>\n<endo>\n"
           "<subs>\nnavg\n<bgno>\n<endo>\n"
           "<endo>\n"
           "<rdmn>\n<bgno>\n"
           "<rdio>\nkt76\n1\n<bgno>\n<endo>\n"
           "<rdio>\nadfr\n1\n<bgno>\n<endo>\n"
           "<rdio>\nnavi\n1\n<bgno>\n<endo>\n"
           "<endo>\n"
           "<endo>\n";
}

// The engine's clock, moved by the test: a tick at every reading, so that
// nothing waits for ever, and the frames' own steps.
int32_t gTicks = 0;
int32_t testTicks() { return ++gTicks; }
// A twentieth of a second in engine ticks (1/1179648 s).
constexpr int32_t kFrameTicks = 1179648 / 20;

void frame()
{
    gTicks += kFrameTicks;
    gSituation->RunFrame();
}

// Down for one frame, then up for one.
void press(int32_t key)
{
    gKeyState[key] = 1;
    frame();
    gKeyState[key] = 0;
    frame();
}

[[noreturn]] void fail(int code, const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::_Exit(code);
}

// The keys as a user presses them, the situation flying (the radio keys
// belong to normal flight).
[[noreturn]] void checkRadioKeys()
{
    screen_test::QuitAtOnce app;
    screen_test::startEditor(app);
    gTickSource = &testTicks;
    gSimulateFlag = 1;
    gControlEventManager->DisableGroups(kGroupSlew);
    gControlEventManager->EnableGroups(kGroupFlight);
    CAirplane* airplane = cockpit_test::placeAircraft(*gSituation, aircraft());
    if (!airplane || gUserObject != airplane) fail(5, "no aircraft");
    frame();
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    CCockpit* panel = cockpit ? cockpit->GetCurrent() : nullptr;
    auto* kt76 = panel ? screen_test::findGauge<CBKXPDRKT76Gauge>(*panel) : nullptr;
    CGauge* firstADF = panel ? panel->FindGauge(STag('adfa')) : nullptr;
    CGauge* secondADF = panel ? panel->FindGauge(STag('adfb')) : nullptr;
    CGauge* cdi = panel ? panel->FindGauge(STag('cdi1')) : nullptr;
    auto* systems = dynamic_cast<CSystems*>(airplane->GetSystems());
    auto* obs = systems ? dynamic_cast<CNavigationGage*>(systems->FindSubsystemOfType('navg')) : nullptr;
    if (!kt76 || !kt76->GetTransponder() || !firstADF || !secondADF || !cdi || !obs) fail(6, "faces missing");
    if (kt76->GetTransponder()->GetCode() != 1200) fail(7, "the transponder does not start at 1200");

    // "Select Transponder" alone: the KT 76 takes the focus, its first digit
    // selected, and "Increase Value" turns that digit.
    press(kTransponderKey);
    if (!kt76->HasFocus() || kt76->GetHighlight(0) != CGenericRadioGauge::kSelected) fail(8, "no focus on the KT 76");
    press(kIncreaseKey);
    if (kt76->GetTransponder()->GetCode() != 2200) fail(9, "the code is not 2200");

    // "Select ADF" gives the first face the focus, then "2" the second.
    press(kADFKey);
    if (!firstADF->HasFocus() || kt76->HasFocus()) fail(10, "the first ADF face has no focus");
    press(kTwo);
    if (!secondADF->HasFocus() || firstADF->HasFocus()) fail(11, "the second ADF face has no focus");

    // "Select OBS" then "1": the indicator's course turns by three steps.
    obs->SetObs(123);
    press(kOBSKey);
    press(kOne);
    if (!cdi->HasFocus() || secondADF->HasFocus()) fail(12, "the indicator has no focus");
    press(kIncreaseKey);
    if (obs->GetObs() != 126) {
        std::fprintf(stderr, "course %d\n", obs->GetObs());
        fail(13, "the course did not turn by 3");
    }

    // "1" 1.1 s after "Select OBS" starts nothing.
    panel->ReleaseAllFocus();
    press(kOBSKey);
    for (int i = 0; i < 22; ++i) frame();
    press(kOne);
    if (cdi->HasFocus()) fail(14, "a late key fired the sequence");

    // The panel's light key, bound as its member, reaches the panel.
    const int32_t lights = panel->GetLightFlags();
    press(kLightKey);
    if (panel->GetLightFlags() == lights) fail(15, "the light key changed nothing");
    std::_Exit(0);
}

} // namespace radio_keys_test

TEST_F(CockpitScreenTest, TheRadioKeysGiveTheFacesTheFocusAndTuneThem)
{
    ASSERT_TRUE(writeSampleFile("data/radiokey.pnl", radio_keys_test::kPanel));
    // The test's key file: the default keys, the radio commands on free keys.
    gKeyManager.BuildDefaults();
    const struct {
        uint32_t command;
        int32_t key;
    } keys[] = {{'atns', radio_keys_test::kTransponderKey}, {'aadf', radio_keys_test::kADFKey},
        {'aobs', radio_keys_test::kOBSKey}, {'ival', radio_keys_test::kIncreaseKey}};
    for (const auto& key : keys) gKeyManager.Rebind(STag(key.command), key.key, 0, -1);
    gKeyManager.Save("system\\default.key");
    gKeyManager.BuildDefaults();
    EXPECT_EXIT(radio_keys_test::checkRadioKeys(), ::testing::ExitedWithCode(0), "");
}

} // namespace
