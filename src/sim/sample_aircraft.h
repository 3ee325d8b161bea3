#pragma once
// The sample aircraft, one text for the sample data folder and the tests: an
// airplane with one airfoil and one wing section, a cockpit of the sample
// panel ('main', "sample.pnl") and the mini panel "minipanl.pnl", a cockpit
// camera looking at 'main', and the systems the sample panel's flight
// instruments read: a suction gauge without pumps (so the attitude gyro is
// never driven), an attitude gyro, an altimeter reading its static port
// (group 1), a turn coordinator and a
// directional gyro. Its panels are the sample cockpit's (writeSampleCockpit).
//
// Equipped, it also carries the sample world's box ("sample.bin") as its
// model and what the rest of the sample panel and a pilot need: an engine ('engC') with engine 1's tachometer and a Hobbs meter, and
// radios, each its unit 1 and powered without wires, listed by its radio
// manager: a communication radio, a navigation receiver with the OBS the
// course deviation indicator sets, a transponder and an ADF receiver. The
// equipped text is world\sample.svh of the sample folder; its body opens
// with the object's kind ('wobj' 'plan'), which a reader of the vehicle
// passes over and an add-on's object loader looks for.
#include <string>

enum class SampleAircraftKit { kInstruments, kEquipped };

// The vehicle file's text ('sveh').
std::string sampleAircraftText(SampleAircraftKit kit = SampleAircraftKit::kInstruments);

// The file name of the equipped aircraft in the world folder.
inline constexpr const char* kSampleAircraftFile = "sample.svh";

// Writes world\sample.svh into the current folder (the sample world writes
// it); raises the engine's exception when it cannot.
void writeSampleAircraft();
