#pragma once
// Single-needle engine and system instruments: plain needle gauges that
// differ only in the value line of their help box ('fuel', 'oilt', 'oilp',
// 'amms', 'vacu', 'fflw'), and the suction gauge ('suct'), a needle gauge of
// its own type for the panel file.
#include <cstdint>
#include <string>

#include "cockpit/gauges/needle_gauge.h"

// Fuel quantity in the user's volume unit; the quantity comes from the fuel
// system's answer to 'gals' on a copy of the gauge's request.
class CFuelGauge : public CNeedleGauge {
public:
    ~CFuelGauge() override;
    void ShowHelp(int32_t x, int32_t y) override;
    // The help line as shown; public for the panel report and the tests.
    std::string HelpLine();
};

// Degrees Fahrenheit read in the user's temperature unit.
class COilTemperatureGauge : public CNeedleGauge {
public:
    ~COilTemperatureGauge() override;
    void ShowHelp(int32_t x, int32_t y) override;
    std::string HelpLine();
};

class COilPressureGauge : public CNeedleGauge {
public:
    ~COilPressureGauge() override;
    void ShowHelp(int32_t x, int32_t y) override;
    std::string HelpLine();
};

class CAmmeterGauge : public CNeedleGauge {
public:
    ~CAmmeterGauge() override;
    void ShowHelp(int32_t x, int32_t y) override;
    std::string HelpLine();
};

// Inches of mercury read in the user's small length unit.
class CVacuumGauge : public CNeedleGauge {
public:
    ~CVacuumGauge() override;
    void ShowHelp(int32_t x, int32_t y) override;
    std::string HelpLine();
};

// Gallons an hour read in the user's volume unit an hour.
class CFuelFlowGauge : public CNeedleGauge {
public:
    ~CFuelFlowGauge() override;
    void ShowHelp(int32_t x, int32_t y) override;
    std::string HelpLine();
};

class CSuctionGauge : public CNeedleGauge {
public:
    ~CSuctionGauge() override;
};
