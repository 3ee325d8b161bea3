#pragma once
// The sample aircraft, one text for the sample data folder and the tests: an
// airplane with one airfoil and one wing section, a cockpit of the sample
// panel ('main', "sample.pnl") and the mini panel "minipanl.pnl", a cockpit
// camera looking at 'main', and the systems the sample panel's flight
// instruments read: a suction gauge, an attitude gyro, an altimeter reading
// its static port (group 1), a turn coordinator and a directional gyro. Its
// panels are the sample cockpit's (writeSampleCockpit).
//
// The instruments' kit is that alone: its suction gauge has no pump, so the
// attitude gyro is never driven.
//
// Equipped, it is a light single that flies: a stability-derivative airframe
// ('tpln', sampleAircraftAirframe) of 2300 lb, its own articulated model
// (kSampleAircraftModelFile) on a tricycle gear, a 160 hp engine ('engP') with a fixed-pitch
// propeller set to cruise power, which also drives the gyros' vacuum pump, and
// what the rest of the sample panel and a pilot need: engine 1's tachometer
// and its throttle lever (the throttle keys move it), a Hobbs meter, radios (each its unit 1, powered without wires, listed by its
// radio manager: a communication radio, a navigation receiver with the OBS
// the course deviation indicator sets, a transponder and an ADF receiver), a
// marker beacon receiver ('mark'), the three surface controls and their
// trims, a KFC 200 autopilot (kSampleAutopilotUnit, powered from the battery,
// its loops in world\sample.fcs, its navigation source the OBS) and the
// checklists of world\sample.chk, whose engine start switches the battery on,
// turns engine 1's ignition key (on the battery, at BOTH as delivered) to
// START and runs the autopilot's self test, and whose engine stop turns the
// key OFF; with the throttle closed the engine idles on its idle fuel flow. The equipped text is world\sample.svh
// of the sample folder; its body opens with the object's kind ('wobj'
// 'tpln'), which a reader of the vehicle passes over and an add-on's object
// loader looks for.
//
// It stands on a tricycle gear: a suspension manager ('sspm') with a
// steerable nose wheel and two main wheels with brakes, each on a leg of its
// articulated model (kSampleAircraftModelFile), and a brake control ('brak')
// for the wheel brakes and the parking brake. Resting on its wheels, its
// centre of gravity (the model's origin) is kSampleAircraftRestHeight above
// the ground.
//
// The derivative airframe keeps the dynamic-pressure ratio that scales the
// autopilot's gains at the speed it starts with: placed in flight, it is
// given its cruise speed (kSampleAircraftCruiseSpeed) from the start.
#include <string>

enum class SampleAircraftKit { kInstruments, kEquipped };

// The vehicle file's text ('sveh').
std::string sampleAircraftText(SampleAircraftKit kit = SampleAircraftKit::kInstruments);

// The derivative airframe's items: wing area, span and chord, the speeds and
// the stability and control derivatives.
std::string sampleAircraftAirframe();

// The articulated model's text (models\sampleac.arm): a box fuselage, a
// high wing, the tail and the three legs of the gear, the fuselage and the
// legs with their damage regions.
std::string sampleAircraftModelText();

// The loops file and the checklist file ('levl') of the equipped aircraft.
std::string sampleAutopilotLoopsText();
std::string sampleChecklistText();

// The file names in the world folder.
inline constexpr const char* kSampleAircraftFile = "sample.svh";
inline constexpr const char* kSampleAutopilotFile = "sample.fcs";
inline constexpr const char* kSampleChecklistFile = "sample.chk";
inline constexpr const char* kSampleAircraftModelFile = "sampleac.arm";
// Height (ft) of the model's origin over the ground when it rests on its
// wheels: a situation places it on a runway at the runway's elevation plus
// this.
inline constexpr double kSampleAircraftRestHeight = 5.5;
// The equipped aircraft's tail number ('acid').
inline constexpr const char* kSampleAircraftTailNumber = "N350SP";
// The autopilot's unit, which its face on the sample panel connects to.
inline constexpr const char* kSampleAutopilotUnit = "AP01";
// The speed (ft/s) it cruises at on its throttle setting, at 6000 ft.
inline constexpr double kSampleAircraftCruiseSpeed = 195.0;

// Writes world\sample.svh, its loops file, its checklist file and its model
// (with the models of its parts) into the current folder (the sample world
// writes them); raises the engine's exception when it cannot.
void writeSampleAircraft();
