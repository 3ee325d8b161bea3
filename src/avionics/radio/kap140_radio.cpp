/*
 * Builds, copies and labels the lateral mode and on/off state of an autopilot head; Clone
 * constructs on the same owner and then assigns, so a field left out of operator= is lost in
 * clones.
 */
#include "avionics/radio/kap140_radio.h"


#include "foundation/text/vrk_str.h"

CBKKAP140Radio::CBKKAP140Radio()
    : CBKKAP140Radio(nullptr)
{
}

CBKKAP140Radio::CBKKAP140Radio(CVehicle* vehicle)
    : CRadio(vehicle, STag('ka14'))
{
    // No kind: FindRadio never takes the head for a receiver.
    kindBits = 0;
}

CBKKAP140Radio& CBKKAP140Radio::operator=(const CBKKAP140Radio& other)
{
    if (this == &other) return *this;
    CRadio::operator=(other);
    mode = other.mode;
    state = other.state;
    return *this;
}

CSubsystem* CBKKAP140Radio::Clone()
{
    auto* copy = new CBKKAP140Radio(owner);
    *copy = *this;
    return copy;
}

void CBKKAP140Radio::GetModeText(VRKStr& out) const
{
    static const char* const kTexts[] = {"HDG", "NAV", "APR", "REV"};
    // Modes count from 1: REV, 4, reads entry 3.
    if (mode >= kModeHDG && mode <= kModeREV) out = kTexts[mode - kModeHDG];
}
