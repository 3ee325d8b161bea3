/*
 * Takes the place of an engine's levers and sources, answering from plain public fields and noting
 * what was asked, so a test sets the answers beforehand and reads the logs, values or counters
 * afterwards. Failed checks reach one list shared by the whole program through the platform's
 * assertion handler.
 */
#pragma once
// Recording stand-ins for the aircraft systems' engine controls, and a
// collector of failed checks that lets the program go on.
#include <string>
#include <vector>

#include "platform/assertion.h"
#include "sim/engines/engine_controls.h"

namespace engine_test {

// Emptied when a collector is made, not when it ends. It holds the expression text alone, so tests
// compare against the exact wording of a check.
inline std::vector<std::string> gChecks;
inline void recordCheck(const char* expression, const char*, int) { gChecks.push_back(expression); }

// Installs the collector for its lifetime.
struct SCheckCollector {
    platform::AssertionHandler previous;
    SCheckCollector() : previous(platform::setAssertionHandler(&recordCheck)) { gChecks.clear(); }
    ~SCheckCollector() { platform::setAssertionHandler(previous); }
};

// A lever that logs every call with its value.
template <class Base> class CRecordingLever : public Base {
public:
    void StepUp() override { log.push_back("up"); }
    void StepDown() override { log.push_back("down"); }
    void Set(double v) override
    {
        log.push_back("set");
        value = v;
    }
    void Full() override { log.push_back("full"); }
    void Off() override { log.push_back("off"); }
    std::vector<std::string> log;
    // Starts below the values the tests feed, so an untouched lever differs from one set to 0.
    // Steps, Full and Off are logged but leave it alone.
    double value = -1.0;
};

class CRecordingThrottle : public CRecordingLever<CThrottleControlRole> {
public:
    void Lock() override { log.push_back("lock"); }
    void Unlock() override { log.push_back("unlock"); }
    void SetUnconditional(double v) override
    {
        // Logged apart from "set", since both calls leave the same value behind.
        log.push_back("force");
        value = v;
    }
};
using CRecordingMixture = CRecordingLever<CMixtureControlRole>;
using CRecordingPropeller = CRecordingLever<CPropellerControlRole>;

class CRecordingAntiIce : public CEngineAntiIceRole {
public:
    void Toggle() override { ++toggles; }
    int toggles = 0;
};

class CRecordingPrimer : public CPrimeControlRole {
public:
    void AddStrokes(int n) override { strokes += n; }
    int strokes = 0;
};

class CRecordingFuel : public CFuelSourceRole {
public:
    int IsFuelAvailable() override { return available; }
    void SetDemand(double pps) override { demand = pps; }
    int available = 0;
    double demand = -1.0;
};

class CRecordingIdle : public CIdleControlRole { };

class CRecordingReverser : public CThrustReverseControlRole {
public:
    int Toggle() override
    {
        ++asked;
        return accepts;
    }
    const double* GetValue() override { return &deployment; }
    // A test sets 0 to make the reverser refuse; the request is counted either way.
    int accepts = 1;
    int asked = 0;
    double deployment = 0.0;
};

} // namespace engine_test
