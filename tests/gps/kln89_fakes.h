#pragma once
// Stand-ins for the KLN 89's tests: a receiver with a fixed magnetic
// variation, and reported checks counted instead of stopping the program.
#include "gps/radio/kln89_radio.h"
#include "platform/assertion.h"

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
    void linkFuelManagement(CFuelManagement* system) { fuelManagement = system; }

private:
    float variation;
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
