#pragma once
// Single-needle engine and system instruments: plain needle gauges that
// differ only in the value line of their help box ('fuel', 'oilt', 'oilp',
// 'amms', 'vacu', 'fflw'), and the suction gauge ('suct'), a needle gauge of
// its own type for the panel file.
#include <cstdint>
#include <string>

#include "cockpit/engine/one_line_help.h"
#include "cockpit/gauges/needle_gauge.h"

// Fuel quantity in the user's volume unit; the quantity comes from the fuel
// system's answer to 'gals' on a copy of the gauge's request.
class CFuelGauge : public COneLineHelpGauge<CNeedleGauge> {
public:
    ~CFuelGauge() override;
    std::string HelpLine() override;
};

// Degrees Fahrenheit read in the user's temperature unit.
class COilTemperatureGauge : public COneLineHelpGauge<CNeedleGauge> {
public:
    ~COilTemperatureGauge() override;
    std::string HelpLine() override;
};

class COilPressureGauge : public COneLineHelpGauge<CNeedleGauge> {
public:
    ~COilPressureGauge() override;
    std::string HelpLine() override;
};

class CAmmeterGauge : public COneLineHelpGauge<CNeedleGauge> {
public:
    ~CAmmeterGauge() override;
    std::string HelpLine() override;
};

// Inches of mercury read in the user's small length unit.
class CVacuumGauge : public COneLineHelpGauge<CNeedleGauge> {
public:
    ~CVacuumGauge() override;
    std::string HelpLine() override;
};

// Gallons an hour read in the user's volume unit an hour.
class CFuelFlowGauge : public COneLineHelpGauge<CNeedleGauge> {
public:
    ~CFuelFlowGauge() override;
    std::string HelpLine() override;
};

class CSuctionGauge : public CNeedleGauge {
public:
    ~CSuctionGauge() override;
};
