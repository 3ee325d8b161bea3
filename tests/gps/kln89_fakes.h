#pragma once
// Stand-ins for the KLN 89's tests: a receiver with a fixed magnetic
// variation, a fuel computer with fixed figures, and reported checks counted
// instead of stopping the program.
#include "gps/radio/kln89_radio.h"
#include "platform/assertion.h"
#include "systems/fuel/fuel_computer.h"

namespace gps_test {

// A receiver whose magnetic variation is the test's, everywhere.
class CFixedVariationGPS : public CKLN89GPSRadio {
public:
    explicit CFixedVariationGPS(float fixed, CVehicle* vehicle = nullptr)
        : CKLN89GPSRadio(vehicle)
        , variation(fixed)
    {
    }
    float magneticVariationAt(const SPosition&) const override { return variation; }
    // As after the start-up's initialisation step, for the services that
    // expect it, without pages or display.
    void markInitialized() { initializeState = 1; }
    // Powered and started with its pages: on, in INIT, the power-on page
    // shown.
    void start()
    {
        Initialize();
        SetCircuitState(1);
        StartUp();
    }
    void linkFuelManagement(CFuelManagement* system) { fuelManagement = system; }

private:
    float variation;
};

// A fuel computer with a fixed quantity on board and flow.
class CFixedFuelComputer : public CFuelManagement {
public:
    double GetFuelRemaining() const override { return onBoard; }
    double GetFuelFlow() const override { return flow; }
    double onBoard = 300.0;  // lb
    double flow = 0.05;      // lb/s
};

// The handler the program had comes back at the end of the scope.
class CountedChecks {
public:
    CountedChecks()
        : previous(platform::setAssertionHandler(&count))
    {
        counted = 0;
    }
    ~CountedChecks() { platform::setAssertionHandler(previous); }
    CountedChecks(const CountedChecks&) = delete;
    CountedChecks& operator=(const CountedChecks&) = delete;
    static inline int counted = 0;

private:
    static void count(const char*, const char*, int) { ++counted; }
    platform::AssertionHandler previous;
};

} // namespace gps_test
