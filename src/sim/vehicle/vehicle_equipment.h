#pragma once
// The equipment a vehicle carries, as the vehicle sees it: one entry per item
// in SVehicleEquipmentHooks. An entry's owner installs it; an entry without a
// create function leaves the item absent, so its stream item's object is
// skipped and every call the vehicle would make to it is skipped too.
// Every item reads and writes itself as a streamable object; the entries hold
// what else the vehicle asks of it.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "foundation/streams/tag.h"

class CAirport;
class CEventHandler;
class CStreamableObject;
class EventMessage;
class StringList;
class VRKStr;
class CVehicle;
struct SFlightPlanWaypoint;

using CEquipment = CStreamableObject;

// What every item answers.
struct SEquipmentEntry {
    // A new item for the vehicle; `type` is the type read before a typed
    // item (the systems), else 0.
    CEquipment* (*create)(CVehicle& vehicle, STag type) = nullptr;
    CEquipment* (*clone)(const CEquipment& item, CVehicle& vehicle) = nullptr;
    // True when the item read nothing worth keeping (it is then deleted).
    bool (*holdsNothing)(CEquipment& item) = nullptr;
    void (*initialize)(CEquipment& item) = nullptr;
    // Once each integration sub-step, with its time step (s).
    void (*step)(CEquipment& item, double dt) = nullptr;
    // After each sub-step.
    void (*postStep)(CEquipment& item) = nullptr;
    // The files the item needs, in the three passes of the file list (1-3).
    void (*addFiles)(CEquipment& item, StringList& files, int pass) = nullptr;

    bool present() const { return create != nullptr; }
};

// Fuel: its share of the vehicle's mass (slugs, slug·ft,
// slug·ft²).
struct SMassEntry : SEquipmentEntry {
    void (*massProperties)(CEquipment& item, double& mass, SVector& firstMoment, SVector& inertia) = nullptr;
};

struct SCockpitEntry : SEquipmentEntry {
    void (*shutdown)(CEquipment& item) = nullptr;
    void (*setActive)(CEquipment& item, int on) = nullptr;
    // The vehicle stops being the user's: every panel lets go (its keys
    // too), not only the current one. Unset: setActive(0).
    void (*deactivateAll)(CEquipment& item) = nullptr;
    void (*frameUpdate)(CEquipment& item) = nullptr;
    void (*cameraUpdate)(CEquipment& item) = nullptr;
    void (*switchPanelMode)(CEquipment& item) = nullptr;
    void (*refresh)(CEquipment& item) = nullptr;
    void (*draw2D)(CEquipment& item, int flag) = nullptr;
    void (*draw3D)(CEquipment& item) = nullptr;
    bool (*hasCockpits)(CEquipment& item) = nullptr;
    // The cockpit camera's view identifier a camera message carries.
    void (*cameraView)(CEquipment& item, int32_t view) = nullptr;
    // A checklist's camera message: 0 with a panel shows that panel and
    // highlights the gauge of the unit id (only while `shown`, the cockpit
    // camera being current); 1 after such a highlight ends it and brings
    // back the panel shown before the first one. True when it took the
    // message; anything else is a plain view identifier (cameraView).
    bool (*checklistView)(CEquipment& item, int32_t what, STag panel, STag gauge, bool shown) = nullptr;
    int (*query)(CEquipment& item) = nullptr;
    int (*command)(CEquipment& item, int32_t a, int32_t b) = nullptr;
    void (*reloadBitmaps)(CEquipment& item) = nullptr;
    // A mouse event on the panel (0 press, 1 drag, 2 move, 3 release); 1
    // when the panel took it. A press a gauge (or a divider) captures names
    // its handler in `capture`, which is left alone otherwise.
    int (*mouse)(CEquipment& item, int kind, int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) = nullptr;
    // The data files a named panel needs (a panel the vehicle only names).
    void (*panelFiles)(const char* panelName, StringList& files) = nullptr;
};

struct SEngineEntry : SEquipmentEntry {
    int32_t (*engineState)(CEquipment& item, int32_t n) = nullptr;
    int32_t (*engineCount)(CEquipment& item) = nullptr;
    bool (*allRunning)(CEquipment& item) = nullptr;
    bool (*anyRunning)(CEquipment& item) = nullptr;
    float (*throttle)(CEquipment& item, int32_t n) = nullptr;
    void (*setAllThrottles)(CEquipment& item, float value) = nullptr;
    void (*lockThrottles)(CEquipment& item, bool lock) = nullptr;
    void (*setIcing)(CEquipment& item, int on) = nullptr;
    // On while the vehicle is the user's (its keys and axes are live).
    void (*enableControls)(CEquipment& item, int on) = nullptr;
    // On while the user's controls are active (not while slewing).
    void (*setControlsActive)(CEquipment& item, int on) = nullptr;
    void (*bindKeys)(CEquipment& item, bool bind) = nullptr;
    // Flags the control sets for rebuilding.
    void (*refreshControls)(CEquipment& item) = nullptr;
    void (*drawDebugText)(CEquipment& item, int& x, int& y) = nullptr;
    // The vehicle's messages that nothing else answers; 1 when handled.
    int (*receiveMessage)(CEquipment& item, int32_t id, int32_t group, EventMessage* message) = nullptr;
};

struct SSystemsEntry : SEquipmentEntry {
    STag (*typeOf)(CEquipment& item) = nullptr;
    // The sub-step before the forces.
    void (*subStep)(CEquipment& item) = nullptr;
    int (*powerUp)(CEquipment& item) = nullptr;
    void (*restart)(CEquipment& item) = nullptr;
    void (*dropCockpitParts)(CEquipment& item) = nullptr;
    void* (*checklists)(CEquipment& item) = nullptr;
    void* (*findSubsystem)(CEquipment& item, uint32_t unit, uint32_t hardware, int flag) = nullptr;
    // The first subsystem of a type ('comm' for the communication radio).
    void* (*findSubsystemOfType)(CEquipment& item, uint32_t type) = nullptr;
    void (*sound)(CEquipment& item, int what) = nullptr; // 0 update, 1 pause, 2 resume
    // The checklists the checklist window lists: their number, and one
    // (from 0) with its name and item texts; false past the end.
    int32_t (*checklistCount)(CEquipment& item) = nullptr;
    bool (*checklistAt)(CEquipment& item, int32_t index, VRKStr& name, StringList& items) = nullptr;
    // A 'getd' or 'setd' of one of the vehicle's gauges, for its subsystems;
    // 1 when one answered.
    int (*receiveMessage)(CEquipment& item, int32_t id, int32_t group, EventMessage* message) = nullptr;
};

struct SGearEntry : SEquipmentEntry {
    void (*raise)(CEquipment& item) = nullptr;
    int (*isDown)(CEquipment& item) = nullptr;
    int (*isUp)(CEquipment& item) = nullptr;
    void (*toggle)(CEquipment& item) = nullptr;
    // The gear's travel (0 up .. 1 down) into the out value; 0 for a fixed
    // gear, else 1.
    int (*position)(CEquipment& item, double* value) = nullptr;
};

// One radio of the radio manager as the radio exchange sees it.
struct SRadioTransmission {
    uint32_t kind = 0;
    int32_t station = 0;
};

struct SRadioEntry : SEquipmentEntry {
    // On while the vehicle is the user's.
    void (*setActive)(CEquipment& item, int on) = nullptr;
    int32_t (*count)(CEquipment& item) = nullptr;
    // The radio at a place in list order (from 1), null past the end.
    void* (*radioAt)(CEquipment& item, int32_t index) = nullptr;
    void* (*get)(CEquipment& item, int32_t kind, int32_t index) = nullptr;
    // The first radio in list order sharing a kind bit, of any unit: unit 0
    // of the add-ons' tuning, as 0 addresses every unit in subsystem messages.
    void* (*firstOfKind)(CEquipment& item, int32_t kind) = nullptr;
    void* (*find)(CEquipment& item, uint32_t unit, uint32_t hardware, int flag) = nullptr;
    int (*query)(CEquipment& item, int32_t a, int32_t b) = nullptr;
    void (*set)(void* radio, int32_t a, int32_t b) = nullptr;
    // The radio takes a message's value.
    void (*takeMessage)(void* radio, EventMessage& message) = nullptr;
    void (*resetATC)(CEquipment& item) = nullptr;
    // The radio's state in the exchange: switched on and tuned (station id, or
    // 0 when not listening), the queues, and the test that a call is done.
    int32_t (*listeningStation)(void* radio) = nullptr;
    bool (*firstOutgoing)(void* radio) = nullptr;
    bool (*firstIncoming)(void* radio, SRadioTransmission& transmission) = nullptr;
    void (*dropIncoming)(void* radio) = nullptr;
    bool (*isDone)(void* radio) = nullptr;
    // A radio of the systems joins the manager's list.
    void (*registerRadio)(CEquipment& item, void* radio) = nullptr;
    // The station a radio listens to, as a line of the information text.
    void (*stationText)(void* radio, int& x, int& y) = nullptr;
    // Whether the radio's band holds a frequency, and the tuning of it as a
    // communication (kind 1), navigation (2) or direction-finding (64)
    // frequency, or by the radio's own tuning (0, the add-ons' service): the
    // information windows' frequencies.
    bool (*accepts)(void* radio, double frequency) = nullptr;
    void (*tune)(void* radio, double frequency, int32_t kind) = nullptr;
};

struct SSoundEffectsEntry : SEquipmentEntry {
    void (*setActive)(CEquipment& item, int on) = nullptr;
    void (*sound)(CEquipment& item, int what) = nullptr; // 0 update, 1 pause, 2 resume
    int (*event)(CEquipment& item, int32_t a) = nullptr;
    void (*camera)(CEquipment& item, uint32_t cameraTag) = nullptr;
};

struct SPilotEntry : SEquipmentEntry {
    void (*update)(CEquipment& item) = nullptr;
    // 1 or 2 when it has finished.
    int32_t (*state)(CEquipment& item) = nullptr;
    void (*restart)(CEquipment& item) = nullptr;
    // Plans the flight of the airplane from one airport to another; the
    // pilot takes both airports over, which must be two objects.
    void (*setUp)(CEquipment& item, CVehicle& airplane, CAirport* start, CAirport* end) = nullptr;
    // Its page of the airplane's debug display.
    void (*drawDebug)(CEquipment& item, int& x, int& y) = nullptr;
};

struct SFlightPlanEntry : SEquipmentEntry {
    void (*follow)(CEquipment& item, const SPosition& position) = nullptr;
    // The airport key of the plan's last waypoint when that is an airport;
    // false otherwise.
    bool (*destinationKey)(CEquipment& item, VRKStr& key) = nullptr;
    // The reads of its waypoints (sim/navigation/flight_plan_waypoint.h has
    // the vehicle's side): a counter that moves on every edit, the number
    // of waypoints, the active one's index (-1 none) and one waypoint.
    int32_t (*changeCount)(CEquipment& item) = nullptr;
    int32_t (*waypointCount)(CEquipment& item) = nullptr;
    int32_t (*currentIndex)(CEquipment& item) = nullptr;
    bool (*waypointAt)(CEquipment& item, int32_t index, SFlightPlanWaypoint& out) = nullptr;
};

// The ATC manager's side of the radio exchange (its owner installs it).
struct SVehicleATCHooks {
    void (*updateStation)(void* radio, const SPosition& position) = nullptr;
    bool (*inRange)(void* radio, const SPosition& position) = nullptr;
    // Takes the first outgoing transmission of the radio.
    void (*send)(void* radio) = nullptr;
    // The ATC manager's lines of the information text.
    void (*drawText)(int& x, int& y) = nullptr;
    // A radio with an ATC subscription leaves its site.
    void (*unsubscribe)(void* radio) = nullptr;
};

struct SVehicleEquipmentHooks {
    SCockpitEntry cockpit;      // 'ckmg'
    SMassEntry fuel;            // 'fman'
    SEngineEntry engine;        // 'engm'
    SSystemsEntry systems;      // 'elec'
    SGearEntry gear;            // 'germ'
    SEquipmentEntry lights;     // 'ltmn'
    SRadioEntry radio;          // 'rdmn'
    SSoundEffectsEntry sound;   // 'sfxd' names its data file
    SPilotEntry pilot;          // 'pilt'
    SFlightPlanEntry flightPlan; // 'fplf' names its file
    SVehicleATCHooks atc;
};
extern SVehicleEquipmentHooks gVehicleEquipmentHooks;
