#pragma once
// A situation that simulates or not, as the test says: the sound categories
// that only sound while the world runs ask it.
#include "sim/situation.h"

namespace sound_test {

class FakeSituation : public CSituation {
public:
    bool simulating = false;
    bool IsSimulating() const override { return simulating; }
};

} // namespace sound_test
