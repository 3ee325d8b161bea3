#pragma once
// Flying from the edit position. The editor keeps its world as for a
// full-screen editor (world\edittemp.sit), clears the editor flag and runs
// the engine's own situation: the traffic situation of the settings with its
// AI traffic and weather, and the user's airplane (the aircraft the settings
// name) at the edit object's position and heading, on its wheels or in
// flight. The situation's frame flies it: its cockpit and panel, the key
// table's airplane, camera and global keys, the status bar, the ATC window
// and the sound. Leaving brings the editor's world back from edittemp.sit,
// as leaving an editor does.
//
// Settings ([Editors] in system\zav.ini): flyAircraft, the aircraft's file in
// the world folder (world\sample.svh when unset); flySituation, the situation
// whose traffic and weather run (aitraffic when unset; a name of no file
// flies without traffic); flyFlightPlan, the flight plan the airplane carries
// for ATC (world\sample.fpl when unset and the folder has it; a plan that
// does not open is told, and the airplane flies without one).
#include "editor/app/flight_script.h"
#include "foundation/geodesy/position.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CAirplane;
class CEditApp;
class CRadioTransmission;
class CWorldObject;

// The active mode of the editor application while the user flies.
inline constexpr int kFlightMode = 13;

// The aircraft setting as given, and its file's name in the world folder
// (empty when the setting names another folder).
std::string flightAircraftSetting();
std::string flightSituationSetting();
// The flight plan the airplane carries; empty for none.
std::string flightPlanSetting();

class CFlightMode {
public:
    explicit CFlightMode(CEditApp& app);
    ~CFlightMode();
    CFlightMode(const CFlightMode&) = delete;
    CFlightMode& operator=(const CFlightMode&) = delete;

    // A flight of the command line: the keys of its script, and whether the
    // engine's clock steps 1/30 s a frame (a headless run flies the same
    // flight on any machine).
    void SetScript(std::vector<SScriptKey> keys, bool steppedClock);
    // While flying, the flight bar's values go to stdout once a second, a
    // line "flight: speed S kt, altitude A ft, vertical speed V ft/min,
    // engine R rpm, heading H": what the user reads on the screen, for a
    // script that flies the program by its keys.
    void SetPrintsFlightBar(bool prints) { mPrintsFlightBar = prints; }

    // From scenery editing: the airplane on the ground at the edit object,
    // or `height` ft over it at its cruise speed. False, after telling the
    // user why (naming the file), when it cannot fly: the editor is then as
    // it was.
    bool Enter(std::optional<int32_t> height);
    // One frame of the flight: the script's keys, the view from the user's
    // camera, the situation's frame. A crash or a fault of a vehicle ends
    // the flight (told once, in the status line and on stderr).
    void Frame();
    // Back to the editor as an editor leaves; the edit object moves to the
    // airplane when asked.
    void Leave(bool moveEditObject);
    bool IsFlying() const { return mFlying; }
    // Set when the flight ended by itself (a crash or a fault): its text.
    const std::string& GetEndReason() const { return mEndReason; }

    // The last flight's lines for a script, kept as it ended, one each:
    // position, altitude, height over the ground, speed, heading, the
    // ranges of altitude and speed over the whole flight, and each engine's
    // state and speed.
    void PrintReport() const;
    bool HasFlown() const { return !mReport.empty(); }
    // The airplane flown (null when not flying).
    CAirplane* GetAirplane() const { return mAirplane; }

private:
    void Fail(const std::string& aircraft, const std::string& reason);
    // Empty when the airplane is loaded and placed; else why it cannot be
    // flown (the editor's world is still to be taken back).
    std::string LoadFlight(const std::string& fileName, const std::string& kind, std::optional<int32_t> height);
    void Place(std::optional<int32_t> height);
    void PressScriptKeys(bool down);
    // The reason the flight must end after this frame; empty: it goes on.
    std::string CheckAirplane();
    void Heard(const CRadioTransmission& heard);
    void PrintFlightBar();
    std::string ReportText() const;
    // Widens the ranges the airplane's altitude and speed have taken.
    void TrackRanges();

    CEditApp& mApp;
    bool mFlying = false;
    CAirplane* mAirplane = nullptr;
    SPosition mStart;
    double mStartHeading = 0.0;
    int32_t mFrame = 0;
    // Whether the airplane touched the ground at the last frame.
    bool mTouching = false;
    // Placed on the ground, its parking brake is still to be set.
    bool mParkingBrakeDue = false;
    std::vector<SScriptKey> mKeys;
    bool mSteppedClock = false;
    int32_t mTicks = 0;
    std::string mEndReason;
    bool mPrintsFlightBar = false;
    bool mFlightBarPrinted = false;
    int32_t mFlightBarTicks = 0;
    std::string mReport;
    // The lowest and highest altitude (ft) and speed (ft/s) of the flight,
    // from its placing to its last frame.
    double mAltitudeRange[2] = {0.0, 0.0};
    double mSpeedRange[2] = {0.0, 0.0};
    // What the flight changes and gives back on leaving.
    int32_t mKeptOverlayMode = 0;
    void (*mKeptSelectHook)(CWorldObject*) = nullptr;
    void (*mKeptMoveHook)(const SPosition&) = nullptr;
    int32_t (*mKeptTickSource)() = nullptr;
};
