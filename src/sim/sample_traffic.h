#pragma once
// AI traffic for the sample data folder: the airplane world\aiplane.air (a
// vehicle description, 'wobj' 'plan': the simple level, classification 1,
// cruise 120 kt, approach 70 kt, stall 50 kt, climb 1,000 fpm, ceiling
// 12,000 ft, com radio 1 and no engines), and the situation
// world\aitraffic.sit: the sample viewer and that airplane as "N1AI", parked
// 400 ft west and 300 ft south of SMP's runway 36 threshold, flown by an AI
// pilot from SMP to SME. The situation names the weather file the given
// writer answers (metar\aitraffic.wtr in the program).
#include <functional>
#include <string>

// The description's text: what a vehicle reader or an add-on's object loader
// reads from world\aiplane.air.
std::string sampleTrafficAirplaneText();

// The AI control's autopilot loops for the simple level that the airplane
// carries ('apAI'): an object body a loop manager reads.
const char* sampleTrafficAutopilotText();

// Writes both files into `folder` (an existing data folder, made current while
// writing); false, with the reason in `error`, on failure. The sample world
// is written first (its airport tables place the airplane).
bool writeSampleTraffic(const std::string& folder, std::string* error,
                        const std::function<std::string()>& writeWeather = {});
