#pragma once
// The status overlay drawn over the 3D view at the end of every drawn frame:
// a frame-rate block (mode 1), an information block with the position, time
// and date over it (mode 2), or a flight bar with speed, altitude, vertical
// speed, engine speed and heading (mode 3); and the timed message in the
// middle of the screen.
//
// The situation's draw pass calls, in this order, updateTimedMessage,
// drawStatusOverlay and drawScreenBorder (render/screen_draw.h); its reset
// calls resetViewMode.
#include <cstdint>

#include "foundation/time/vrk_time.h"

class CWorldObject;

// 0 off, 1 frame rate, 2 information and frame rate, 3 flight bar.
extern int32_t gOverlayMode;
// While positive the situation clears the whole screen each frame and counts
// it down.
extern int32_t gScreenRefreshCount;
// The timed message and the time it still shows, 1/65536 s.
extern char gTimedMessage[256];
extern int32_t gTimedMessageTime;

// The values of the flight bar, read from the user's vehicle.
struct SFlightBarValues {
    double speed = 0.0;             // knots
    double altitude = 0.0;          // feet
    double verticalSpeed = 0.0;     // feet a minute
    double magneticHeading = 0.0;   // degrees
    bool hasEngine1 = false;        // an engine answers for its speed
    bool hasEngine2 = false;
    double engine1 = 0.0;           // revolutions a minute
    double engine2 = 0.0;
};

// What the overlay reads from the parts of the simulation that own it. Each
// owner installs its entries; an unset entry leaves its line out (or reads 0).
struct SStatusOverlayHooks {
    // The situation's time of day and date.
    bool (*getTimeOfDay)(CVRKTime& time) = nullptr;
    // The situation's time in milliseconds.
    int32_t (*getSituationMilliseconds)() = nullptr;
    // The flight bar's values of a vehicle; false for an object that is none.
    bool (*getFlightBarValues)(CWorldObject* vehicle, SFlightBarValues& values) = nullptr;
    // A simulated object's accumulated simulation time (s) and step count.
    bool (*getSimulationCounts)(CWorldObject* object, double& seconds, int32_t& steps) = nullptr;
    // The number of ground textures in use.
    int32_t (*groundTexturesInUse)() = nullptr;
    // The vehicle takes the screen-refresh count (a vehicle, gestalt 0x20000000).
    void (*vehicleRefresh)(CWorldObject* vehicle, int32_t count) = nullptr;
};
extern SStatusOverlayHooks gStatusOverlayHooks;

void drawStatusOverlay();
// Steps the mode 0, 1, 2, 3, 0.
void cycleOverlayMode();
// Shows a message for a time (1/65536 s).
void showTimedMessage(const char* text, int32_t time);
void updateTimedMessage();
void drawTimedMessage(const char* text);
void resetViewMode();
// The situation's time in milliseconds.
int32_t getSituationTime();
// Hands the cameras the timed message for their notices.
void installCameraMessages();
