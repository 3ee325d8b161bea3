/*
 * Turns frequencies from doubles into scaled integers and back, so that comparing and formatting
 * work on whole digits. Set fixes the number of places and ShiftDigits changes it by powers of
 * ten; the comparison, the rounding and the channel read-out are built from these steps.
 */
#include "foundation/math/frequency.h"

#include <cmath>
#include <cstdio>

#include "platform/assertion.h"

namespace {

constexpr uint32_t kFixPowersOfTen[6] = {1, 10, 100, 1000, 10000, 100000};

}  // namespace

void SFrequency::Set(double value, int16_t places)
{
    fix = places;
    // Asking for 7 places stores 5 and asking for -2 stores 0, which keeps the table index below
    // in range.
    if (!VRK_CHECK((fix >= 0) & (fix <= 5))) fix = fix > 5 ? 5 : 0;
    const double raw = value * kFixPowersOfTen[fix] + 0.5;
    // NaN fails both tests; 4294967295.5 and beyond do not fit the 32 bits.
    if (!(raw >= 0.0) || !(raw < 4294967296.0)) {
        scaled = 0;
        return;
    }
    scaled = static_cast<uint32_t>(raw);
}

double SFrequency::Get() const
{
    double divisor = 1.0;
    if (VRK_CHECK((fix >= 0) & (fix <= 5))) divisor = kFixPowersOfTen[fix];
    return static_cast<double>(scaled) / divisor;
}

void SFrequency::ShiftDigits(int32_t count)
{
    for (; count > 0 && fix < 5; --count) {
        scaled *= 10;
        ++fix;
    }
    for (; count < 0 && fix > 0; ++count) {
        scaled /= 10;
        --fix;
    }
}

bool SFrequency::operator==(const SFrequency& other) const
{
    if (fix == other.fix) return scaled == other.scaled;
    const bool thisFewer = fix < other.fix;
    SFrequency shifted = thisFewer ? *this : other;
    const SFrequency& wider = thisFewer ? other : *this;
    // For example 118.1 held as 1181 with 1 place becomes 118100 with 3 places before the integers
    // are compared.
    shifted.ShiftDigits(wider.fix - shifted.fix);
    return shifted.fix == wider.fix && shifted.scaled == wider.scaled;
}

double roundFrequency3(double value)
{
    SFrequency frequency;
    frequency.Set(value, 3);
    return frequency.Get();
}

std::string radioChannelText(double mhz)
{
    SFrequency frequency;
    frequency.Set(mhz, 3);
    frequency.ShiftDigits(-1);
    char text[32];
    // 11807 splits into 118 and 7; padding the second part to two digits gives 118.07 and not
    // 118.7.
    std::snprintf(text, sizeof text, "%u.%02u", static_cast<unsigned>(frequency.scaled / 100),
        static_cast<unsigned>(frequency.scaled % 100));
    return text;
}
