#pragma once
// The serial flight-training console ("PFC PCATD"): a yoke and switch console
// on a serial line that drives the analog axes and whose switches, knobs and
// buttons act as bindable buttons. Every instance shares one port and one
// decoded state; the first instance opens the port and the last one closes it.
#include <cstddef>
#include <cstdint>

#include "shell/controls/controls.h"

inline constexpr int kConsoleButtonCount = 160;
inline constexpr int kConsoleChannelCount = 16;

// The decoded console: what the console last reported and what was last
// handed on, so that each change is handed on once.
struct SConsoleState {
    float channels[kConsoleChannelCount];
    uint8_t seen[kConsoleButtonCount];
    uint8_t reported[kConsoleButtonCount];
    bool hasPending = false;
    uint8_t pending = 0;
};

// Where the decoder takes its bytes from: one byte, or false when none has arrived.
class CConsoleByteSource {
public:
    virtual ~CConsoleByteSource() = default;
    virtual bool readByte(uint8_t& byte) = 0;
};

// Decodes at most one message into the state: 1 when something was taken
// (a message, or a status byte held for later), 0 when nothing usable has arrived.
int decodeConsoleMessage(SConsoleState& state, CConsoleByteSource& source);

// The name of a console button index, "" without one.
const char* consoleButtonName(int index);

class CPrecisionFlightControl : public CControl {
public:
    CPrecisionFlightControl();
    ~CPrecisionFlightControl() override;

    bool IsInputDevice() const override;
    bool IsDeviceAvailable() const override;
    int IsBindingDown(const CKey* key) override;
    int IsKeyDown(int32_t value) override;
    bool IsAxisAvailable(int axis) override;
    float GetAxisValue(int axis) override;
    void Poll() override;
    int GetButtonCount() override;
    // -1 while closed or outside the console's ids, 0 for id 255; otherwise 1
    // when the button changed since it was last asked, 0 when not.
    int GetButtonState(int button) override;
    // The button's name, then the device's.
    void GetButtonName(int button, char* name, char* device) override;

    // Decodes up to 10 waiting messages.
    void ReadInput();
    // Decodes everything waiting (up to 1024 messages) and takes the result
    // as already handed on.
    void Settle();

    static int instanceCount();
    static bool isPortOpen();
    static const SConsoleState& state();
};
