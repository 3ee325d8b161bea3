#pragma once
// CAutopilotMasterPanel ('MrAp'): the selector of an airplane with two
// autopilot panels. It forwards the pilot's commands to the selected side,
// moves the engagement on a transfer, and sets the yaw damper and the
// turbulence mode on both sides.
#include <cstdint>

#include "sim/airplane/aircraft_systems.h"
#include "systems/network/dependent.h"

class CAutopilotPanel;

class CAutopilotMasterPanel : public CDependent, public CAutopilotMasterPanelRole {
public:
    static constexpr uint32_t kSignature = 'MrAp';

    CAutopilotMasterPanel();
    ~CAutopilotMasterPanel() override;
    CAutopilotMasterPanel& operator=(const CAutopilotMasterPanel& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Resolves both references; selects the first side that exists.
    void Connect() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // The side (clamped to 1 or 2) becomes the current one.
    void SelectAutopilot(int32_t side);

    // ---- CAutopilotMasterPanelRole
    void Transfer() override;
    bool IsSecondSideSelected() override { return mSelection == 2; }
    void PitchUp(bool on) override;
    void PitchDown(bool on) override;
    void TurnLeft(bool on) override;
    void TurnRight(bool on) override;
    void SetAutopilot(bool on) override;
    void SetYawDamper(bool on) override;
    void SetTurbulenceMode(bool on) override;
    bool IsPitchUpHeld() override { return Read('__up') != 0; }
    bool IsPitchDownHeld() override { return Read('__dn') != 0; }
    bool IsTurnLeftHeld() override { return Read('__lt') != 0; }
    bool IsTurnRightHeld() override { return Read('__rt') != 0; }
    bool IsAutopilotEngaged() override { return Read('apOn') != 0; }
    bool IsYawDamperOn() override { return Read('ydOn') != 0; }
    bool IsTurbulenceMode() override { return Read('Turb') != 0; }

    int32_t GetSelection() const { return mSelection; }
    CAutopilotPanel* GetCurrent() const { return mCurrent; }
    CAutopilotPanel* GetSide(int side) const { return side == 1 ? mFirst : side == 2 ? mSecond : nullptr; }

private:
    // A value of the current side by its data tag; 0 without one.
    int32_t Read(uint32_t item) const;
    int32_t Answer(uint32_t item) const;
    // A switch of the side by its data tag.
    static void Send(CAutopilotPanel* side, uint32_t item, int32_t value);

    EventMessage* mFirstReference = nullptr;  // mAP1
    EventMessage* mSecondReference = nullptr; // mAP2
    CAutopilotPanel* mFirst = nullptr;
    CAutopilotPanel* mSecond = nullptr;
    CAutopilotPanel* mCurrent = nullptr;
    int32_t mSelection = 0;
};

// Gives 'MrAp' its creator.
void installAutopilotMasterPanel();
