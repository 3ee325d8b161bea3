#pragma once
// SFrequency: a radio frequency held exactly, as a scaled integer and its
// number of decimal places, so that frequencies from the database, a radio
// and an ATC facility compare equal without floating-point noise. Every
// comparison of the navigation lookups sets both sides with 3 decimals
// (kilohertz in megahertz). A plain value: declare one and Set it first.
#include <cstdint>
#include <string>

struct SFrequency {
    uint32_t scaled;  // the value times 10^fix
    int16_t fix;      // decimal places, 0 to 5

    // Stores value * 10^fix + 0.5 truncated (the nearest unit of the last
    // place, halves up). A count of places outside 0..5 is reported and
    // clamped. A negative, NaN or too large value stores 0: it names no
    // frequency and must not turn into an arbitrary one.
    void Set(double value, int16_t places);
    // scaled / 10^fix; a fix outside 0..5 is reported and divides by 1.
    double Get() const;
    // Changes the number of places without changing the value (removed
    // digits are truncated); stops at 5 places up or 0 down.
    void ShiftDigits(int32_t count);
    // Exact equality: the operand with fewer places is shifted up, digits are
    // never dropped, so 118.10 equals 118.100 and 118.105 differs from 118.10.
    bool operator==(const SFrequency& other) const;
    bool operator!=(const SFrequency& other) const { return !(*this == other); }
};

// A double rounded to 3 decimal places through SFrequency (110.29999 -> 110.3),
// as the database readers keep their frequencies.
double roundFrequency3(double value);

// The read-out of a radio channel with two decimals, as two-decimal 25-kHz
// radios show it: the frequency to the whole kilohertz, its last digit
// dropped (118.075 reads "118.07", 118.1 "118.10"). Rounding to the
// kilohertz first keeps a value held a hair low (118.1 is 118.0999...) on its
// channel; 50-kHz channels read as with two rounded decimals.
std::string radioChannelText(double mhz);
