#pragma once
// CBattery: the electrical source the container runs its electrical pass
// from (the last one of the vehicle file). Its charge, drain and voltage
// come with the engine systems; here it is a dependent of its own type.
#include "systems/network/dependent.h"

class CBattery : public CDependent {
public:
    static constexpr uint32_t kSignature = 'batt';

    CBattery()
        : CDependent(STag(kSignature))
    {
        hardwareType = HW::BATTERY;
    }
    CSubsystem* Clone() override
    {
        auto* copy = new CBattery;
        *copy = *this;
        return copy;
    }
};
