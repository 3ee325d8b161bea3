#pragma once
// What the flight controls share: the events they post to the pilot, the
// number a 'setd' carries and the airplane they bind to.
#include <cstdint>

#include "foundation/objects/event_message.h"
#include "foundation/streams/tag.h"

class CAirplane;
class CStream;
class CSubsystem;
class CSystemRole;

// The refusal of a pilot command while the computer pilot flies.
inline constexpr char kComputerPilotMessage[] = "Computer Pilot Enabled ... Press Auto Land Key to take control.";

// Posts the text for the subsystem's vehicle (shown 5 s); one pending event
// per type, so a held key does not stack them.
void postControlEvent(const CSubsystem& subsystem, const char* text, int32_t code, uint32_t type);

// The travel items of the surfaces, trims and air brake: 'scal' (the
// deflection at full travel) and 'step' (a key's share of the travel),
// written into vehicle files when they differ from 1 and 0.05.
bool readTravelItem(STag tag, CStream& stream, double& scale, double& step);
void writeTravelItems(CStream& stream, double scale, double step);

// A value limited to the range; one that is no number (from a damaged file
// or message) counts as 0, limited to the range, so that no surface runs to
// a position that is none.
double limitInput(double value, double low, double high);

// A deflection as a share of the travel at full deflection; a control
// without travel has none to reach.
double shareOfTravel(double deflection, double scale);

// What a failure of the percentage leaves of a target position.
double reachableShare(double target, int32_t failurePercent);

// What a 'setd' to a surface or trim asks: a step down or up (the integers
// 'decr' and 'incr') or a value.
enum class ESetRequest { kDecrement, kIncrement, kValue };
ESetRequest setRequestOf(const EventMessage& message);

// Whether a message reaches a surface or trim: unit number (0 any) and
// unit id; the hardware field is theirs to read as a selector.
bool isAddressedToUnit(const CSubsystem& subsystem, int32_t group, const EventMessage& message);
// A 'setd' of the failure percentage ('fail'): true with the percentage.
bool isFailureSetting(int32_t messageId, const EventMessage& message, int32_t& percent);

// Whether a message reaches the subsystem by its full address: unit number
// (0 any), unit id and hardware type.
bool isAddressedTo(const CSubsystem& subsystem, int32_t group, const EventMessage& message);

// A partner that did not answer, told to the log as the other subsystems
// tell it: the asker, then the message. False without a log.
bool logUnanswered(CSubsystem& asker, const char* partner, const EventMessage* message);

// The subsystem's vehicle as an airplane, or null.
CAirplane* airplaneOf(const CSubsystem& subsystem);
// Binds the role to the subsystem's airplane, when it has one.
void associateWithAirplane(const CSubsystem& subsystem, CSystemRole* role);
