#include "editor/app/flight_mode.h"

#include "avionics/radio/radio_transmission.h"
#include "atc/radio_transmission_list.h"
#include "editor/app/edit_app.h"
#include "editor/app/scene_stand_in.h"
#include "editor/objects/edit_object.h"
#include "editor/objects/object_to_move.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/units.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/timer.h"
#include "globe/globe.h"
#include "render/video/engine_timer.h"
#include "scenery/objects/position_item.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/app/vrk_app.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_state.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/settings.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/airplane/airplane.h"
#include "sim/body/object_weather_base.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/vehicle/vehicle.h"
#include "sim/status_overlay.h"
#include "sound/library/engine_sfx_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kFlightSettingsSection = "Editors";
constexpr const char* kAircraftKey = "flyAircraft";
constexpr const char* kSituationKey = "flySituation";
constexpr const char* kFlightPlanKey = "flyFlightPlan";
constexpr const char* kDefaultAircraft = "world\\sample.svh";
// The sample's plan: with it flight service, clearance and the centre have
// a route to talk about.
constexpr const char* kDefaultFlightPlan = "world\\sample.fpl";
constexpr const char* kDefaultFlightSituation = "aitraffic";
constexpr const char* kFlightWorldFolder = "world";
// The flight bar of the status overlay: speed, altitude, vertical speed,
// engine speed and heading.
constexpr int32_t kFlightBarMode = 3;
// A frame of a scripted flight: 1/30 s of the engine's ticks.
constexpr int32_t kScriptFrameTicks = kTicksPerSecond / 30;
// The user's airplane as the engine's own situations flag theirs: a
// simulated, visible, viewable model with cameras and a name label.
constexpr uint32_t kUserAirplaneGestalt = kGestaltModelObject | kGestaltSimulatedObject | kGestaltVehicle |
    kGestaltNameLabel | kGestaltViewable | kGestaltHasModels | kGestaltSimulated | kGestaltVisible;
// Deeper under the ground than a wheel or a box corner reaches: the airplane
// flew into it.
constexpr double kBelowGroundFeet = 30.0;
// Five seconds of a timed message (1/65536 s).
constexpr int32_t kFlightMessageTime = 5 * 65536;
// The sound library's sample pool, started with the first flight.
constexpr int32_t kFlightSoundPool = 8 * 1024 * 1024;

// The stepped clock of a scripted flight.
int32_t gScriptTicks = 0;
int32_t scriptTicks() { return gScriptTicks; }

std::string settingText(const char* key, const char* fallback)
{
    char text[512] = {};
    readSettingString(kFlightSettingsSection, key, text, sizeof text);
    return text[0] ? std::string(text) : std::string(fallback);
}

// The name below the world folder of a setting "world\NAME" (either slash,
// either letter case) or "NAME"; empty for another folder.
std::string worldFolderFileName(const std::string& setting)
{
    const size_t separator = setting.find_last_of("\\/");
    if (separator == std::string::npos) return setting;
    const std::string folder = setting.substr(0, separator);
    if (folder.size() != std::char_traits<char>::length(kFlightWorldFolder)) return {};
    for (size_t i = 0; i < folder.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(folder[i])) != kFlightWorldFolder[i]) return {};
    return setting.substr(separator + 1);
}

// The object kind a vehicle file opens with ("<wobj>" and the kind on the
// next line); empty when it has none.
std::string vehicleKind(const std::string& bytes)
{
    const size_t item = bytes.find("<wobj>");
    if (item == std::string::npos) return {};
    const size_t line = bytes.find('\n', item);
    if (line == std::string::npos) return {};
    const size_t start = bytes.find_first_not_of(" \t\r\n", line);
    if (start == std::string::npos || bytes.size() - start < 4) return {};
    const std::string kind = bytes.substr(start, 4);
    for (char c : kind)
        if (c == '\n' || c == '\r' || c == '<') return {};
    return kind;
}

// The user's airplane as a situation holds it, read from its file, with
// its flight plan when it has one.
std::string userAirplaneSituation(const std::string& fileName, const std::string& kind, const SPosition& at,
                                  const std::string& flightPlan)
{
    CMemoryStream position(4096, STag(kSituationStream), false, kTextStream);
    position.WriteTag('geop');
    writePositionItem(position, at);
    return "<bgno>\n<wobj>\n" + kind + "\n<bgno>\n" +
        std::string(position.GetBuffer(), static_cast<size_t>(position.GetPosition())) + "<type>\n" + kind +
        "\n<flag>\n" + std::to_string(static_cast<int32_t>(kUserAirplaneGestalt)) + "\n<stat>\n" + fileName +
        "\n" + (flightPlan.empty() ? std::string() : "<fplf>\n" + flightPlan + "\n") + "<user>\n<engE>\n<endo>\n<endo>\n";
}

double groundUnder(const SPosition& at)
{
    double ground = at.altitude;
    if (!worldGroundElevation(at, ground) && gGlobe) ground = gGlobe->GetElevation(at, false);
    return ground;
}

// Told once: on stderr and for a while in the status line, never a dialog.
void tellPilot(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    showTimedMessage(text.c_str(), kFlightMessageTime);
}

}  // namespace

std::string flightAircraftSetting() { return settingText(kAircraftKey, kDefaultAircraft); }

std::string flightSituationSetting() { return settingText(kSituationKey, kDefaultFlightSituation); }

std::string flightPlanSetting()
{
    const std::string plan = settingText(kFlightPlanKey, "");
    if (!plan.empty()) return plan;
    // Unset, the sample's plan where the data folder has it; elsewhere the
    // airplane flies without one, and nothing is told.
    return kegFileExists(kFlightWorldFolder, worldFolderFileName(kDefaultFlightPlan).c_str()) ? kDefaultFlightPlan
                                                                                      : std::string();
}

CFlightMode::CFlightMode(CEditApp& app) : mApp(app) { }

CFlightMode::~CFlightMode()
{
    if (gUserHearsTransmission) gUserHearsTransmission = nullptr;
}

void CFlightMode::SetScript(std::vector<SScriptKey> keys, bool steppedClock)
{
    mKeys = std::move(keys);
    mSteppedClock = steppedClock;
}

void CFlightMode::Fail(const std::string& aircraft, const std::string& reason)
{
    const std::string text = "Cannot fly: " + aircraft + " " + reason;
    std::fprintf(stderr, "%s\n", text.c_str());
    mApp.ErrorBox(text);
}

bool CFlightMode::Enter(std::optional<int32_t> height)
{
    CEditObject* edit = mApp.GetEditObject();
    if (mFlying || !edit || !gSituation || !gGlobe) return false;
    // The aircraft is read before anything of the editor changes: a file
    // that is not there, or opens with no object kind, leaves it as it was.
    const std::string aircraft = flightAircraftSetting();
    const std::string fileName = worldFolderFileName(aircraft);
    if (fileName.empty()) {
        Fail(aircraft, "is not in the world folder");
        return false;
    }
    std::string bytes;
    if (!kegReadWholeFile(kFlightWorldFolder, fileName.c_str(), bytes) || bytes.empty()) {
        Fail(aircraft, "is missing");
        return false;
    }
    const std::string kind = vehicleKind(bytes);
    if (kind.empty()) {
        Fail(aircraft, "is damaged: it names no object kind");
        return false;
    }
    mStart = edit->GetPosition();
    mStartHeading = edit->GetAngles().y;
    mEndReason.clear();
    mFrame = 0;
    mFlightBarPrinted = false;

    mApp.SuspendForEditor();
    std::string unflyable;
    try {
        unflyable = LoadFlight(fileName, kind, height);
    } catch (const VRK_BasicException& e) {
        unflyable = std::string("is damaged: ") + e.getMessage();
    }
    if (!unflyable.empty()) {
        mAirplane = nullptr;
        gEditorMode = 1;
        mApp.ResumeFromEditor();
        Fail(aircraft, unflyable);
        return false;
    }
    mFlying = true;
    return true;
}

std::string CFlightMode::LoadFlight(const std::string& fileName, const std::string& kind,
                                    std::optional<int32_t> height)
{
    // The world simulates: its objects move, ATC and the weather advance.
    gEditorMode = 0;
    gSimulateFlag = 1;
    const std::string situation = flightSituationSetting();
    std::string traffic;
    if (!situation.empty() && kegReadWholeFile(kFlightWorldFolder, (situation + ".sit").c_str(), traffic) &&
        !traffic.empty()) {
        gSituation->LoadSituationFile(situation.c_str(), 1);
        // The traffic situation's own viewer gives way to the user's airplane.
        while (CWorldObject* viewer = gSituation->FindControlled()) gSituation->RemoveWorldObject(viewer, true);
    }
    SPosition at = mStart;
    at.altitude = groundUnder(mStart) + (height ? *height : 0);
    std::string text = userAirplaneSituation(fileName, kind, at, flightPlanSetting());
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag(kSituationStream), false, kTextStream);
    gSituation->LoadFromStream(&stream, 1);
    mAirplane = dynamic_cast<CAirplane*>(gSituation->FindControlled());
    if (!mAirplane) VRK_RAISE("it is no airplane the engine flies", gMsgFileReadError);
    // An airplane of the simple level (the AI traffic's) carries only its
    // speeds and climb rate for the computer to fly it by; the pilot's
    // flight model has no wing to fly it with. Refused here, once, rather
    // than a failed check on every frame.
    if (!mAirplane->GetWingSections()) return "has no wings: it is an airplane only the AI traffic flies";
    Place(height);
    loadWorldColours();

    // The editor's clicks select scenery objects; in flight a click is the
    // pilot's.
    mKeptSelectHook = gSituationHooks.selectClickedObject;
    mKeptMoveHook = gSituationHooks.moveSelectedObjectTo;
    gSituationHooks.selectClickedObject = nullptr;
    gSituationHooks.moveSelectedObjectTo = nullptr;
    mKeptOverlayMode = gOverlayMode;
    gOverlayMode = kFlightBarMode;
    gUserHearsTransmission = [this](const CRadioTransmission& heard) { Heard(heard); };
    if (mSteppedClock) {
        mKeptTickSource = gTickSource;
        gScriptTicks = currentEngineTicks();
        gTickSource = &scriptTicks;
    }
    gWorldRunning = 1;
    // The sound output starts with the first flight; on a machine without a
    // device the flight goes on silent.
    if (gSfxManager) gSfxManager->init(kFlightSoundPool);
    gSituation->ResumeObjects();
    mApp.CVRKApp::ResumeSound();
    return {};
}

void CFlightMode::Place(std::optional<int32_t> height)
{
    SPosition at = mStart;
    const double ground = groundUnder(mStart);
    at.altitude = ground + (height ? *height : 0);
    mAirplane->SetPosition(at);
    // It meets the air's wind from its first frame, not a calm the wind
    // blends in from.
    if (CObjectWeatherBase* weather = mAirplane->GetWeatherData()) weather->SettleWind(at);
    mAirplane->SetBodyAngularVelocity(SVector());
    mAirplane->SetAngles(SVector(0.0, mStartHeading, 0.0));
    if (height) {
        mAirplane->SetBodyVelocity(SVector(0.0, 0.0, mAirplane->GetCruiseSpeed()));
        mAirplane->PlacementChanged();
        // Trimmed in level flight, its engines running as the situation
        // says: with no input it holds its height and speed.
        if (CEngineManager* engines = engineManagerOf(*mAirplane)) engines->PresetAllRunning();
        if (!mAirplane->TrimLevelFlight(mAirplane->GetCruiseSpeed())) {
            char text[160];
            std::snprintf(text, sizeof text, "The airplane could not be trimmed for level flight at %.0f kt",
                          mAirplane->GetCruiseSpeed() / kKnotsToFeetPerSecond);
            tellPilot(text);
        }
    } else {
        mAirplane->SetBodyVelocity(SVector());
        mAirplane->SnapToGround();
    }
    mAirplane->PlacementChanged();
    // On the ground it waits for the pilot: the throttle closed (the
    // aircraft file starts its engines at their cruise setting) and the
    // parking brake set, which the brakes take only once the wheels are
    // known to stand on the ground: after the first frame.
    if (!height) {
        if (CEngineManager* engines = engineManagerOf(*mAirplane))
            for (int n = 1; n <= engines->GetEngineCount(); ++n) engines->SetThrottle(n, 0.0);
    }
    mParkingBrakeDue = !height;
    mTouching = !height;
    mAltitudeRange[0] = mAltitudeRange[1] = mAirplane->GetPosition().altitude;
    mSpeedRange[0] = mSpeedRange[1] = mAirplane->GetInertialVelocity().Length();
    gCameraObject = mAirplane;
    gGlobe->SetViewerPosition(mAirplane->GetPosition());
}

void CFlightMode::PressScriptKeys(bool down)
{
    for (const SScriptKey& key : mKeys) {
        if (mFrame < key.firstFrame || mFrame > key.lastFrame) continue;
        const int32_t* cell = bindingCell(STag(key.function));
        if (!cell || *cell == 0) continue;
        const int32_t code = *cell & 0xFF;
        const int32_t modifiers = (*cell >> 16) & kModifierBits;
        const uint8_t state = down ? 1 : 0;
        gKeyState[code] = state;
        if (modifiers & kModControl) gKeyState[kScanControl] = state;
        if (modifiers & kModAlt) gKeyState[kScanAlt] = state;
        if (modifiers & kModShift) gKeyState[kScanLeftShift] = state;
        if (modifiers & kModMeta) gKeyState[kScanMeta] = state;
    }
}

void CFlightMode::Frame()
{
    if (!mFlying) return;
    ++mFrame;
    if (mSteppedClock) gScriptTicks = static_cast<int32_t>(static_cast<uint32_t>(gScriptTicks) + kScriptFrameTicks);
    PressScriptKeys(true);
    std::string fault;
    try {
        if (gCameraObject) {
            setViewFromCameraObject();
            gGlobe->SetViewerPosition(gCameraObject->GetPosition());
        }
        gSituation->RunFrame();
    } catch (const VRK_BasicException& e) {
        fault = std::string("Flight ended: ") + e.getMessage();
    }
    PressScriptKeys(false);
    // The systems start the engines at the end of the first frame, at their
    // rated speed whatever their throttle: they are found running as they
    // would by now at their settings, not surging from rated speed.
    if (fault.empty() && mFrame == 1 && mAirplane) mAirplane->SettleEngines();
    if (fault.empty() && mParkingBrakeDue && mAirplane->IsOnGround()) {
        mParkingBrakeDue = false;
        mAirplane->KeyParkingBrake();
    }
    if (fault.empty()) fault = CheckAirplane();
    if (fault.empty()) {
        PrintFlightBar();
        TrackRanges();
        return;
    }
    // Told once, then back to the editor: the flight does not go on to
    // fail again every frame.
    mEndReason = fault;
    Leave(false);
    tellPilot(fault);
}

std::string CFlightMode::CheckAirplane()
{
    if (!mAirplane || !gSituation->ContainsWorldObject(mAirplane)) return "Flight ended: the airplane is gone";
    const SPosition at = mAirplane->GetPosition();
    if (!std::isfinite(at.latitude) || !std::isfinite(at.longitude.value()) || !std::isfinite(at.altitude))
        return "Flight ended: the airplane's position is lost";
    if (at.altitude < groundUnder(at) - kBelowGroundFeet) return "Crashed: the airplane flew into the ground";
    // A touchdown, as the airframe's sounds take it: the first contact
    // after flying, beyond the g limits.
    const bool touching = mAirplane->GetGroundContact() != 0;
    const bool touchdown = touching && !mTouching;
    mTouching = touching;
    if (touchdown && !mAirplane->IsLoadWithinLimits()) return "Crashed: the airplane hit the ground too hard";
    return {};
}

void CFlightMode::PrintFlightBar()
{
    if (!mPrintsFlightBar || !mAirplane) return;
    const int32_t now = currentEngineTicks();
    if (mFlightBarPrinted && now - mFlightBarTicks < kTicksPerSecond) return;
    SFlightBarValues bar;
    if (!vehicleFlightBarValues(mAirplane, bar)) return;
    mFlightBarPrinted = true;
    mFlightBarTicks = now;
    std::printf("flight: speed %.0f kt, altitude %.0f ft, vertical speed %.0f ft/min, engine %.0f rpm, heading %03.0f\n",
                bar.speed, bar.altitude, bar.verticalSpeed, bar.engine1, bar.magneticHeading);
    std::fflush(stdout);
}

void CFlightMode::TrackRanges()
{
    const double altitude = mAirplane->GetPosition().altitude;
    const double speed = mAirplane->GetInertialVelocity().Length();
    mAltitudeRange[0] = std::min(mAltitudeRange[0], altitude);
    mAltitudeRange[1] = std::max(mAltitudeRange[1], altitude);
    mSpeedRange[0] = std::min(mSpeedRange[0], speed);
    mSpeedRange[1] = std::max(mSpeedRange[1], speed);
}

void CFlightMode::Heard(const CRadioTransmission& heard)
{
    std::printf("atc: %3.2f %s: %s\n", static_cast<double>(heard.frequency), heard.senderName.c_str(),
                heard.text.c_str());
    std::fflush(stdout);
}

void CFlightMode::Leave(bool moveEditObject)
{
    if (!mFlying) return;
    mFlying = false;
    mReport = ReportText();
    const SPosition airplaneAt = mAirplane ? mAirplane->GetPosition() : mStart;
    const double airplaneHeading = mAirplane ? mAirplane->GetAngles().y : mStartHeading;
    mAirplane = nullptr;
    gUserHearsTransmission = nullptr;
    gSituationHooks.selectClickedObject = mKeptSelectHook;
    gSituationHooks.moveSelectedObjectTo = mKeptMoveHook;
    gOverlayMode = mKeptOverlayMode;
    if (mSteppedClock) gTickSource = mKeptTickSource;
    gWorldRunning = 0;
    for (uint8_t& key : gKeyState) key = 0;
    gSituation->PauseObjects();
    // The world comes back from edittemp.sit alone: nothing of the traffic
    // situation's own items stays with it.
    gSituation->SetDescription("");
    gSituation->SetObservationFile("");
    gEditorMode = 1;
    mApp.ResumeFromEditor();
    mApp.SetActiveMode(0);
    if (moveEditObject && mApp.GetEditObject()) {
        SPosition here = airplaneAt;
        here.altitude = groundUnder(airplaneAt);
        SVector angles = mApp.GetEditObject()->GetAngles();
        angles.y = airplaneHeading;
        mApp.GetEditObject()->SetAngles(angles);
        moveCameraObjectTo(here);
    }
    mApp.RefreshInfoWindows();
}

std::string CFlightMode::ReportText() const
{
    if (!mAirplane) return {};
    const SPosition at = mAirplane->GetPosition();
    VRKStr latitude;
    VRKStr longitude;
    at.FormatLatitude(latitude, false);
    at.FormatLongitude(longitude, false);
    const double speed = mAirplane->GetInertialVelocity().Length();
    double heading = std::fmod(mAirplane->GetAngles().y * kDegreesPerRadian, 360.0);
    if (heading < 0.0) heading += 360.0;
    char text[512];
    std::snprintf(text, sizeof text,
                  "position: %s %s\naltitude: %.0f ft\nheight: %.0f ft above the ground\nspeed: %.0f kt\n"
                  "heading: %03.0f\naltitude range: %.0f ft to %.0f ft\nspeed range: %.0f kt to %.0f kt\n",
                  latitude.getText(), longitude.getText(), at.altitude, at.altitude - groundUnder(at),
                  speed / kKnotsToFeetPerSecond, heading, mAltitudeRange[0], mAltitudeRange[1],
                  mSpeedRange[0] / kKnotsToFeetPerSecond, mSpeedRange[1] / kKnotsToFeetPerSecond);
    std::string report = text;
    // Each engine's state and shaft speed, a line each in the engine
    // manager's order.
    if (CEngineManager* engines = engineManagerOf(*mAirplane)) {
        for (int n = 1; n <= engines->GetEngineCount(); ++n) {
            std::string state = engineStateName(engines->GetEngineState(n));
            for (char& c : state) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::snprintf(text, sizeof text, "engine: %s, %.0f rpm\n", state.c_str(), engines->GetRPM(n));
            report += text;
        }
    }
    return report;
}

void CFlightMode::PrintReport() const
{
    std::fputs(mReport.c_str(), stdout);
    std::fflush(stdout);
}
