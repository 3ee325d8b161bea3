#pragma once
// CCollinsRTU ('subs' 'crtu'): the radio tuning unit of a Collins suite as
// an aircraft subsystem. It holds no radios, only the state of its display:
// the page shown (mode 0 main, 1 comm, 2 nav, 3 ADF, 4 transponder), the
// selected line (1 to 5, 0 none) and the brightness its face multiplies
// into the text colours. A page other than the main one lasts 15 s after
// the last key that set it; power-up shows the main page with no line.
//
// Other gauges and subsystems read and set the state with 'getd' and
// 'setd' on 'brgt', 'line' and 'mode' (full address: unit 0 or its own,
// its unit id, hardware 7); a 'getd' also makes the unit the receiver,
// which is how its face finds it. The brightness is saved ('brgt'); mode,
// line and timeout are not.
#include <cstdint>

#include "systems/network/dependent.h"

class CCollinsRTU : public CDependent {
public:
    static constexpr HardwareType kHardware = HW::OTHER;
    // Seconds a page other than the main one lasts after SetMode.
    static constexpr float kPageTime = 15.0f;

    CCollinsRTU();
    ~CCollinsRTU() override;
    CCollinsRTU(const CCollinsRTU&) = delete;
    CCollinsRTU& operator=(const CCollinsRTU&) = delete;

    // 'brgt' the brightness (held in 0 to 1; a value that is not finite is
    // reported and leaves it).
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Power-up clears mode, line and timeout; a running timeout that
    // reaches 0 returns the unit to the main page.
    void Simulate(double dt) override;
    // The dependent part, brightness, timeout, mode and line; not the on
    // state last seen.
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // The timeout becomes kPageTime for a mode other than 0, else 0.
    virtual void SetMode(int32_t value);
    virtual int32_t GetMode() const { return mode; }
    virtual void SetLine(int32_t value) { line = value; }
    virtual int32_t GetLine() const { return line; }
    virtual float GetBrightness() const { return brightness; }
    // Held in 0 to 1; false (and nothing changed) for a value that is not
    // finite.
    virtual bool SetBrightness(double value);
    float GetTimeout() const { return timeout; }

private:
    float brightness = 1.0f;
    float timeout = 0.0f;  // seconds
    int32_t mode = 0;
    int32_t line = 0;
    int32_t lastOn = 0;
};
