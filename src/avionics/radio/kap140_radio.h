#pragma once
// CBKKAP140Radio ('ka14'): the radio side of a Bendix/King KAP 140
// autopilot head, a lateral mode (HDG, NAV, APR, REV) and one on/off state,
// held by a radio subsystem so that the head's gauge and messages address it
// by unit id and unit number. It tunes nothing and receives nothing.
#include <cstdint>

#include "avionics/radio/radio.h"

class CBKKAP140Radio : public CRadio {
public:
    enum EMode : int32_t { kModeHDG = 1, kModeNAV = 2, kModeAPR = 3, kModeREV = 4 };

    CBKKAP140Radio();
    explicit CBKKAP140Radio(CVehicle* vehicle);
    // The radio part, then the mode and the state.
    CBKKAP140Radio& operator=(const CBKKAP140Radio& other);

    CSubsystem* Clone() override;
    STag GetTypeTag() const override { return STag('ka14'); }
    bool IsReceiver() const override { return false; }

    // "HDG", "NAV", "APR" or "REV"; another mode leaves the text as it is.
    virtual void GetModeText(VRKStr& out) const;
    // The head's on/off state; it stands in for the dependent's switch
    // toggle, so a toggle of this subsystem is always the head's.
    void ToggleState() override { state = 1 - state; }
    virtual void SelectHDG() { mode = kModeHDG; }
    virtual void SelectNAV() { mode = kModeNAV; }
    virtual void SelectAPR() { mode = kModeAPR; }
    virtual void SelectREV() { mode = kModeREV; }
    int32_t GetState() const override { return state; }
    virtual int32_t GetMode() const { return mode; }

private:
    int32_t state = 0;
    int32_t mode = kModeHDG;
};
