#pragma once
// The sample aircraft: tests/data/cockpit/sample.air, an airplane with one
// airfoil and wing section, a cockpit of one panel ('main', "sample.pnl"),
// the mini panel "minipanl.pnl", a cockpit camera looking at 'main', and the
// systems the sample panel's flight instruments read: a suction gauge without
// pumps (so the attitude gyro is never driven), an attitude gyro, an
// altimeter reading its static port (group 1), a turn coordinator and a
// directional gyro. Its panels are the sample cockpit's (writeSampleCockpit),
// read from the data folder the test runs in. A test whose gauges read other systems places a vehicle file of
// its own (placeAircraft), e.g. the sample's text with the systems added:
// tests/data/cockpit/radio_sample.air is the sample aircraft with a
// communication radio and a transponder (each its unit 1, powered without
// wires) listed by its radio manager.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/streams/memory_stream.h"
#include "scenery/objects/world_globals.h"
#include "sim/airplane/airplane.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

namespace cockpit_test {

inline std::string sampleAircraftPath() { return std::string(ZAV_TEST_DATA_DIR) + "/cockpit/sample.air"; }

inline std::string radioSampleAircraftPath() { return std::string(ZAV_TEST_DATA_DIR) + "/cockpit/radio_sample.air"; }
inline std::string collinsSampleAircraftPath() { return std::string(ZAV_TEST_DATA_DIR) + "/cockpit/collins_sample.air"; }

inline std::string aircraftText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
inline std::string sampleAircraftText() { return aircraftText(sampleAircraftPath()); }

// Reads an airplane from the text of a vehicle file ('sveh'), places it
// where the situation's camera object is (or at the origin), adds it to the
// situation, which owns it from then on, initialises it and makes it the
// user's vehicle: its cockpit camera (the first of its cameras) is current
// and its cockpit active. Null for an empty text.
inline CAirplane* placeAircraft(CSituation& situation, std::string text)
{
    if (text.empty()) return nullptr;
    auto* airplane = new CAirplane;
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag(kVehicleStream), true, kTextStream);
    airplane->ReadObject(stream, true);
    // Looked at and flown by the user: viewable, with its cameras.
    airplane->SetGestalt(kGestaltViewable | kGestaltHasCameras);
    if (gCameraObject) airplane->SetPosition(gCameraObject->GetPosition());
    situation.AddWorldObject(airplane);
    airplane->Initialize();
    airplane->SetStateFlags(kStateInitialized);
    airplane->SetUserControlled(1);
    return airplane;
}

// The sample aircraft, placed as placeAircraft does; null when its file
// cannot be read.
inline CAirplane* placeSampleAircraft(CSituation& situation)
{
    return placeAircraft(situation, sampleAircraftText());
}

} // namespace cockpit_test
