/*
 * Decodes the console's serial byte stream into shared state and answers axis and button queries
 * from it. Poll calls ReadInput, which runs decodeConsoleMessage over the port until nothing
 * usable is left or its limit is reached. Messages fill channels, read by GetAxisValue, and
 * reported, which GetButtonState compares with seen. Asking for a button consumes its change, so
 * one query can take it from another, even through a different instance.
 */
#include "shell/devices/precision_flight_control.h"

#include <cstring>

#include "platform/serial_port.h"
#include "render/input/joystick.h"
#include "shell/controls/analog_axis.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/startup/settings.h"

namespace {

constexpr const char* kDeviceName = "PFC PCATD";
constexpr int kNoButton = 255;
constexpr int kDrainLimit = 1024;
constexpr int kMessagesPerPoll = 10;
constexpr float kCentre = 63.0f;
constexpr float kChannelTop = 127.0f;

struct SShared {
    int32_t instanceCount = 0;
    platform::SerialPort port;
    bool open = false;
    SConsoleState state{};
};

// A local static is built on first use, so the state exists even for a control constructed during
// static initialisation.
SShared& shared()
{
    static SShared value;
    return value;
}

class CPortSource : public CConsoleByteSource {
public:
    bool readByte(uint8_t& byte) override
    {
        // Anything other than one byte read, a failure included, counts as nothing waiting.
        return shared().port.readAvailable(&byte, 1) == 1;
    }
};

struct SButtonName {
    int index;
    const char* name;
};

// Sparse table: for switch groups the index is the group number times 8 plus the position, so 67
// is position 3 of group 8. Indexes without a row have no name.
constexpr SButtonName kButtonNames[] = {
    {0, "Flaps - Hold"}, {1, "Flaps - Raise"}, {2, "Flaps - Lower"},
    {8, "Cowl Flaps L - Hold"}, {9, "Cowl Flaps L - Close"}, {10, "Cowl Flaps L - Open"},
    {16, "Engine Start - Inactive"}, {17, "Engine Start - Left"}, {18, "Engine Start - Right"},
    {24, "Fuel Select L - Off"}, {25, "Fuel Select L - Left"}, {26, "Fuel Select L - Both"},
    {27, "Fuel Select L - Right"},
    {32, "Transponder Mode - Off"}, {33, "Transponder Mode - Standby"}, {34, "Transponder Mode - On"},
    {35, "Transponder Mode - Alt"}, {36, "Transponder Mode - Test"},
    {40, "Marker Beacon - Off"}, {41, "Marker Beacon - Low"}, {42, "Marker Beacon - High"},
    {48, "Cowl Flaps R - Hold"}, {49, "Cowl Flaps R - Close"}, {50, "Cowl Flaps R - Open"},
    {56, "Fuel Select R - Off"}, {57, "Fuel Select R - Left"}, {58, "Fuel Select R - Both"},
    {59, "Fuel Select R - Right"},
    {64, "Magneto L - Off"}, {65, "Magneto L - Right"}, {66, "Magneto L - Left"}, {67, "Magneto L - Both"},
    {72, "Magneto R - Off"}, {73, "Magneto R - Right"}, {74, "Magneto R - Left"}, {75, "Magneto R - Both"},
    {80, "Collision Light"}, {81, "Navigation Light"}, {82, "Landing Light"}, {83, "Taxi Light"},
    {128, "Clock Reset"}, {129, "Clock Start"}, {130, "Instrument Screen"}, {131, "Map Screen"},
    {132, "Control Screen"}, {133, "Pause"},
    {144, "Pitch Trim Down"}, {145, "Pitch Trim Up"}, {146, "Landing Gear"}, {147, "Radio"},
    {148, "Carb Heater"}, {149, "Parking Brake"}, {150, "Fuel Boost Left"}, {151, "Pitot Heater"},
    {152, "CWS"}, {153, "Fuel Boost Right"}, {154, "Alternate Air"}, {155, "Battery Master"},
    {156, "Battery Master"}, {157, "Alternator L"}, {158, "Alternator R"},
};

// Maps an axis type to a console channel. The available flag affects only IsAxisAvailable;
// GetAxisValue answers for every row.
struct SAxisRow {
    int axis;
    int channel;
    bool reversed;
    bool available;
};

// Types 4 and 5 have a value but are not offered as available.
constexpr SAxisRow kAxisRows[] = {
    {0, 0, false, true}, {1, 1, false, true}, {2, 2, false, true}, {4, 10, true, false},
    {5, 6, true, false}, {6, 5, true, true}, {10, 3, true, true}, {14, 4, true, true},
};

const SAxisRow* axisRow(int axis)
{
    for (const SAxisRow& row : kAxisRows)
        if (row.axis == axis) return &row;
    return nullptr;
}

// Switch groups whose neutral position is never reported: flaps, cowl flaps
// L, engine start, cowl flaps R.
bool neutralSilent(int group)
{
    return group == 0 || group == 1 || group == 2 || group == 6;
}

// Buttons reported only when they switch on: Radio, Parking Brake, CWS.
bool reportsOnlyOn(int index)
{
    return index == 147 || index == 149 || index == 152;
}

void copyText(const char* text, char* buffer)
{
    if (!buffer) return;
    // Longer names are cut to leave room for the terminator, so a buffer of kButtonNameSize bytes
    // holds any result. A null buffer is skipped.
    const size_t length = std::strlen(text) < kButtonNameSize - 1 ? std::strlen(text) : kButtonNameSize - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

void closePort()
{
    shared().port.close();
    shared().open = false;
}

void openPort()
{
    SShared& s = shared();
    // The port is tried only when the setting allows it. On any failure open stays false, and axis
    // and button queries then report the console as absent.
    if (!usePFC || s.open) return;
    if (!s.port.open(PFCCOMPort)) return;
    if (!s.port.configure({9600, 8, 0, 0})) {
        s.port.close();
        return;
    }
    s.open = true;
    const uint8_t start[] = {0x78, 0xFA};
    for (uint8_t byte : start) {
        if (s.port.write(&byte, 1) != 1) {
            closePort();
            return;
        }
    }
    // What the console sent before it heard the start bytes is stale.
    for (int count = 0; count < kDrainLimit; ++count) {
        uint8_t byte = 0;
        if (s.port.readAvailable(&byte, 1) != 1) break;
    }
    // Makes both arrays agree, so nothing left from an earlier opening counts as a change.
    std::memcpy(s.state.seen, s.state.reported, kConsoleButtonCount);
}

int buttonBase()
{
    // Console buttons are numbered after the joystick buttons: with 32 of those, button 99 is
    // console index 67.
    return joystickButtonCount();
}

}  // namespace

int decodeConsoleMessage(SConsoleState& state, CConsoleByteSource& source)
{
    uint8_t status = 0;
    // A status byte held by an earlier call goes first, since it was read from the line before
    // anything still waiting.
    if (state.hasPending) {
        status = state.pending;
        state.hasPending = false;
    } else if (!source.readByte(status)) {
        return 0;
    }
    // A data byte out of step is dropped on its own.
    if ((status & 0x80) == 0) return 0;
    uint8_t data = 0;
    // Status bytes 0xA0 to 0xDF carry their whole meaning; all others need a data byte.
    if (status < 0xA0 || status > 0xDF) {
        // The data byte has not arrived yet, so the status is kept. Returning 1 lets the calling
        // loop try again, up to its limit.
        if (!source.readByte(data)) {
            state.hasPending = true;
            state.pending = status;
            return 1;
        }
        // A set top bit marks a new status byte: the unfinished message is given up and this byte
        // starts the next one.
        if (data & 0x80) {
            state.hasPending = true;
            state.pending = data;
            return 1;
        }
    }
    const int low = status & 0x0F;
    if (status <= 0x8F) {
        state.channels[low] = data;
    } else if (status == 0x9A) {
        // Four independent switches share one data byte: 0x05 turns 80 and 82 on and 81 and 83
        // off.
        for (int k = 0; k < 4; ++k) state.reported[80 + k] = (data >> k) & 1;
    } else if (status <= 0x9F) {
        const int first = low * 8;
        const int position = first + (data & 7);
        // Only the selected position keeps its seen mark. Clearing the other seven in both arrays
        // means leaving a position is no change, while returning to it later is a new one.
        // Example: 0x98 with data 3 selects index 67; the same message again reports nothing new
        // once 67 has been asked for.
        const uint8_t kept = state.seen[position];
        std::memset(state.seen + first, 0, 8);
        std::memset(state.reported + first, 0, 8);
        state.seen[position] = kept;
        state.reported[position] = 1;
        if (neutralSilent(low)) state.reported[first] = 0;
    } else if (status <= 0xBF) {
        // The high half tells on from off: 0xB5 sets index 133 and 0xA5 clears it. Both directions
        // count as a change.
        state.reported[128 + low] = status >= 0xB0 ? 1 : 0;
    } else if (status <= 0xDF) {
        const int index = 144 + low;
        state.reported[index] = status >= 0xD0 ? 1 : 0;
        // Clearing seen as well hides the switch-off: 0xD3 makes index 147 a change, 0xC3 does
        // not, and the next 0xD3 is a change again.
        if (!state.reported[index] && reportsOnlyOn(index)) state.seen[index] = 0;
    }
    // Status bytes from 0xE0 reach this point with their data byte consumed and no state changed.
    return 1;
}

const char* consoleButtonName(int index)
{
    for (const SButtonName& row : kButtonNames)
        if (row.index == index) return row.name;
    return "";
}

CPrecisionFlightControl::CPrecisionFlightControl()
    : CControl('PFC ')
{
    SShared& s = shared();
    // The first instance centres all channels, so bipolar axes read close to 0 until the console
    // sends: 63 / 127 * 2 - 1 is about -0.008.
    if (s.instanceCount++ == 0) {
        for (float& channel : s.state.channels) channel = kCentre;
        openPort();
    }
}

CPrecisionFlightControl::~CPrecisionFlightControl()
{
    SShared& s = shared();
    // The count must drop even when the port never opened, or a later first instance would not try
    // it again.
    if (--s.instanceCount == 0 && s.open) closePort();
}

bool CPrecisionFlightControl::IsInputDevice() const
{
    return true;
}

bool CPrecisionFlightControl::IsDeviceAvailable() const
{
    return shared().open;
}

// A binding is down once for each change of its button. "No such button"
// (-1) must not count: the control lists take any non-zero answer as down,
// and every binding without a console button would fire.
int CPrecisionFlightControl::IsBindingDown(const CKey* key)
{
    if (!key) return 0;
    return GetButtonState(key->GetButton()) > 0 ? 1 : 0;
}

int CPrecisionFlightControl::IsKeyDown(int32_t value)
{
    const CKey* key = gKeyManager.FindButtonKeyByValue(value);
    if (!key) return 0;
    return GetButtonState(key->GetButton()) > 0 ? 1 : 0;
}

bool CPrecisionFlightControl::IsAxisAvailable(int axis)
{
    if (!shared().open) return false;
    const SAxisRow* row = axisRow(axis);
    return row && row->available;
}

float CPrecisionFlightControl::GetAxisValue(int axis)
{
    const SAxisRow* row = axisRow(axis);
    // An axis the console lacks reads as 1. The check also keeps unknown numbers from indexing
    // gAnalogAxes below.
    if (!row) return 1.0f;
    // Scales 0 to 127 into 0 to 1, flips it if reversed, and stretches it to -1 to 1 for a bipolar
    // axis. A reversed channel at 127 gives 0 if unipolar and -1 if bipolar.
    float value = shared().state.channels[row->channel] / kChannelTop;
    if (row->reversed) value = 1.0f - value;
    if (gAnalogAxes.rows[axis].unipolar) return value;
    return value * 2.0f - 1.0f;
}

void CPrecisionFlightControl::Poll()
{
    ReadInput();
}

void CPrecisionFlightControl::ReadInput()
{
    CPortSource source;
    // A stray data byte also makes the decoder return 0 and ends this round; what follows waits
    // for the next one.
    for (int count = 0; count < kMessagesPerPoll && shared().open; ++count)
        if (!decodeConsoleMessage(shared().state, source)) break;
}

void CPrecisionFlightControl::Settle()
{
    SShared& s = shared();
    if (!s.open) return;
    CPortSource source;
    for (int count = 0; count < kDrainLimit; ++count)
        if (!decodeConsoleMessage(s.state, source)) break;
    std::memcpy(s.state.seen, s.state.reported, kConsoleButtonCount);
}

int CPrecisionFlightControl::GetButtonCount()
{
    return kConsoleButtonCount;
}

int CPrecisionFlightControl::GetButtonState(int button)
{
    SShared& s = shared();
    if (!s.open) return -1;
    // Tested before the base is subtracted, because 255 could otherwise fall on a real index: with
    // 100 joystick buttons it would be 155.
    if (button == kNoButton) return 0;
    const int index = button - buttonBase();
    if (index < 0 || index >= kConsoleButtonCount) return -1;
    const uint8_t now = s.state.reported[index];
    const bool changed = s.state.seen[index] != now;
    // Marks the change as handed on, so asking again returns 0 until the console reports another.
    s.state.seen[index] = now;
    return changed ? 1 : 0;
}

void CPrecisionFlightControl::GetButtonName(int button, char* name, char* device)
{
    // Both buffers are left untouched for these ids. A console id without a name gets an empty
    // name but still the device name.
    if (button == kNoButton || button < buttonBase()) return;
    copyText(consoleButtonName(button - buttonBase()), name);
    copyText(kDeviceName, device);
}

int CPrecisionFlightControl::instanceCount()
{
    return shared().instanceCount;
}

bool CPrecisionFlightControl::isPortOpen()
{
    return shared().open;
}

const SConsoleState& CPrecisionFlightControl::state()
{
    return shared().state;
}
