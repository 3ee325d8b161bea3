#pragma once
// The autopilot units built on the panel: each sets its axes and options,
// runs its own checks before the panel's frame step, and has its own power
// self test. They differ from the panel in how NAV is armed and captured.
#include "atc/autopilot/autopilot_panel.h"

// Shared by the units with an altitude alerter: the display and selection
// timers and the alert monitor.
class CAlerterPanel : public CAutopilotPanel {
public:
    explicit CAlerterPanel(STag signature) : CAutopilotPanel(signature) { }
    void AltitudeAlertStep(double dt);
    void ClearAltitudeAlert() override;

protected:
    // The arm timer counts up while NAV is armed, the NAV lamp blinks in the
    // first half of each second, and the beam is captured inside its width.
    void CountingNavCapture(double dt);
    // The KFC test machine: a 2-s wait, the trim light blinking for 4 s,
    // then the autopilot field for the given time.
    void TestMachineStep(double dt, float autopilotBlink);
    // While the machine tests (past its first step), and while the unit has
    // no power, the light is the machine's: the frame step's test state
    // would put out its blink and the KFC 150's light without power. At
    // other times in flight the light is the test state's, so that the
    // light a frame on the ground lit does not keep the autopilot off.
    bool TestMachineHoldsTrimLight() const { return mTestStep > 1 || !IsOn(); }
};

class CKAP140Panel : public CAutopilotPanel {
public:
    static constexpr uint32_t kSignature = 'K140';
    CKAP140Panel();
    CSubsystem* Clone() override;
    void FrameStep(double dt) override;
    void SetFlightDirector(int32_t) override { }
    void SetAutopilot(int32_t v) override;
    void ArmNav() override;
    void CheckNavCapture() override;
    void ResetLateral() override;
    bool IsBlinkOff() override { return mNavArmBlink == 0 && mNavArmed != 0; }

protected:
    bool AutopilotNeedsFlightDirector() const override { return false; }

private:
    void PowerCheck(double dt);
    void ArmTimerStep(double dt);
    void UnarmedTimeoutStep(double dt);
    int32_t mArmReady = 1;
    int32_t mArming = 0;
};

class CKFC200Panel : public CAlerterPanel {
public:
    static constexpr uint32_t kSignature = 'K200';
    CKFC200Panel();
    CSubsystem* Clone() override;
    void FrameStep(double dt) override;

protected:
    bool AutopilotNeedsFlightDirector() const override { return false; }
    bool TestMachineOwnsTrimLight() const override { return TestMachineHoldsTrimLight(); }
};

class CKFC150Panel : public CAlerterPanel {
public:
    static constexpr uint32_t kSignature = 'K150';
    CKFC150Panel();
    CSubsystem* Clone() override;
    void FrameStep(double dt) override;

protected:
    bool TestMachineOwnsTrimLight() const override { return TestMachineHoldsTrimLight(); }
};

class CAFCS85Panel : public CAlerterPanel {
public:
    static constexpr uint32_t kSignature = 'C085';
    CAFCS85Panel();
    CSubsystem* Clone() override;
    void FrameStep(double dt) override;
    void SetNavMode(int32_t v) override;
    void SetApproachMode(int32_t v) override;
    void SetBackCourseMode(int32_t v) override;
    void SetAltitudeHold(int32_t v) override;
    void SetSelectedVerticalSpeed(double feetPerMinute) override;
    void SetSelectedAltitude(double feet) override;
    void PitchMode() override;
    void ResetLateral() override;
    // Steers the vertical path of the lateral segment while VNAV is on.
    void FollowVnavPath();

protected:
    bool AutopilotNeedsFlightDirector() const override { return false; }
    // Its pitch mode holds the present vertical speed.
    STag PitchModeLoop() const override { return STag('avrh'); }
};

class CAFCS65Panel : public CAlerterPanel {
public:
    static constexpr uint32_t kSignature = 'C065';
    CAFCS65Panel();
    CSubsystem* Clone() override;
    void FrameStep(double dt) override;
    void SetFlightDirector(int32_t v) override;

protected:
    bool AutopilotNeedsFlightDirector() const override { return false; }
};

// Gives the five units their creators.
void installAutopilotPanelVariants();
