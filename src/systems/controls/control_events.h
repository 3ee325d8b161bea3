#pragma once
// What the flight controls share: the events they post to the pilot, the
// number a 'setd' carries and the airplane they bind to.
#include <cstdint>

#include "foundation/objects/event_message.h"

class CAirplane;
class CSubsystem;
class CSystemRole;

// The refusal of a pilot command while the computer pilot flies.
inline constexpr char kComputerPilotMessage[] = "Computer Pilot Enabled ... Press Auto Land Key to take control.";

// Posts the text for the subsystem's vehicle (shown 5 s); one pending event
// per type, so a held key does not stack them.
void postControlEvent(const CSubsystem& subsystem, const char* text, int32_t code, uint32_t type);

// The value of a 'setd': a real, or an integer as a real; 0 without either.
double messageNumber(const EventMessage& message);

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
