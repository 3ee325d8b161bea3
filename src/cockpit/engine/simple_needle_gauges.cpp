/*
 * Builds the value line of the help box for six needle gauges. Each HelpLine takes a reading,
 * converts it where the user can choose the unit, and formats it with a looked-up format into a
 * fixed buffer. Five of them use the gauge's mValue; the fuel gauge sends a query of its own.
 */
#include "cockpit/engine/simple_needle_gauges.h"

#include <cstdio>
#include <string>

#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/objects/event_message.h"
#include "foundation/text/message_lookup.h"

// Every line is formatted into the 64 characters of the help box's line.

CFuelGauge::~CFuelGauge() = default;

std::string CFuelGauge::HelpLine()
{
    // A copy, so the gauge's own request keeps its data tag and answer;
    // without a receiver the copy keeps the value the request last held.
    EventMessage query(mRequest);
    // Set before Send, so that whoever answers 'getd' finds 'gals' as the data tag.
    query.SetUser(EventMessage::DATATAG, 'gals');
    query.Send('getd');
    const double gallons = messageNumber(query);
    char line[64];
    std::snprintf(line, sizeof line, lookupFormat("%.1f %s"), convertUnits(gallons, kUnitGallons, gUnitsVolume),
        GetUnitSuffix(gUnitsVolume));
    return line;
}

COilTemperatureGauge::~COilTemperatureGauge() = default;

std::string COilTemperatureGauge::HelpLine()
{
    char line[64];
    // The value is truncated after the conversion, so a converted 98.9 shows as 98.
    std::snprintf(line, sizeof line, lookupFormat("%d%c %s"),
        TruncateToInt32(convertUnits(mValue, kUnitFahrenheit, gUnitsTemp)), kTemperatureDegreeSign,
        GetUnitSuffix(gUnitsTemp));
    return line;
}

COilPressureGauge::~COilPressureGauge() = default;

std::string COilPressureGauge::HelpLine()
{
    char line[64];
    // Shown as read: the unit is psi whatever units the user has chosen.
    std::snprintf(line, sizeof line, lookupFormat("%d %s"), TruncateToInt32(mValue), lookupMessage("psi"));
    return line;
}

CAmmeterGauge::~CAmmeterGauge() = default;

std::string CAmmeterGauge::HelpLine()
{
    char line[64];
    std::snprintf(line, sizeof line, lookupFormat("%.1f %s"), mValue, lookupMessage("amp"));
    return line;
}

CVacuumGauge::~CVacuumGauge() = default;

std::string CVacuumGauge::HelpLine()
{
    char line[64];
    // With inches chosen and untranslated words, 4.96 reads "5.0 in Hg".
    std::snprintf(line, sizeof line, lookupFormat("%.1f %s %s"), convertUnits(mValue, kUnitInches, gUnitsInch),
        GetUnitSuffix(gUnitsInch), lookupMessage("Hg"));
    return line;
}

CFuelFlowGauge::~CFuelFlowGauge() = default;

std::string CFuelFlowGauge::HelpLine()
{
    char line[64];
    // Only the volume is converted; the hour stays as it is.
    std::snprintf(line, sizeof line, lookupFormat("%.1f %s/%s"), convertUnits(mValue, kUnitGallons, gUnitsVolume),
        GetUnitSuffix(gUnitsVolume), lookupMessage("hr"));
    return line;
}

CSuctionGauge::~CSuctionGauge() = default;
