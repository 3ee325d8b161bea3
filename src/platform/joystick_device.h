#pragma once
// Game controllers (joysticks, yokes, pedals, throttles) as the engine's input
// layer sees them: devices enumerated in a fixed order, each with an instance
// identifier, a name, a list of objects (axes, sliders, hats, buttons) and a
// state record read once a frame. Stands in for the joystick side of
// DirectInput; runs on SDL's joystick layer, which also offers the virtual
// joysticks that tests drive.
//
// Objects follow the extended joystick state record: the six axes X, Y, Z and
// the X, Y and Z rotations, two sliders, four point-of-view hats and up to 128
// buttons. The controller's axes 0 to 5 are the six axes in that order, axes 6
// and 7 the sliders; further axes, hats past the fourth and buttons past the
// 128th are not reported. Every axis and slider ranges over -32767..32767, so
// that its centre is the rest value 0 (SDL's -32768 reads as -32767).
#include <cstdint>
#include <string>
#include <vector>

struct _SDL_Joystick;

namespace platform {

// A device's instance identifier: a Windows GUID's four fields. Built from
// the controller's 16-byte identifier, the first three fields read little-end
// first, as a GUID lies in memory.
struct SJoystickGUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const SJoystickGUID& other) const = default;
    // The identifier as the four 32-bit words it lies in memory as (each
    // little-end first).
    void toParts(uint32_t parts[4]) const;
    static SJoystickGUID fromParts(const uint32_t parts[4]);
    static SJoystickGUID fromBytes(const uint8_t bytes[16]);
};

enum class JoystickObjectType { Axis, Slider, Hat, Button };

// One object of a device, in the order the device reports them: axes and
// sliders first, then hats, then buttons.
struct SJoystickObject {
    JoystickObjectType type = JoystickObjectType::Axis;
    // Offset of the object's field in the state record (see SJoystickState).
    int32_t offset = 0;
    std::string name;
};

// Byte offsets of the state record's fields (the extended joystick state).
inline constexpr int32_t kJoystickAxisOffset = 0;     // six 32-bit axes
inline constexpr int32_t kJoystickSliderOffset = 24;  // two 32-bit sliders
inline constexpr int32_t kJoystickHatOffset = 32;     // four 32-bit hats
inline constexpr int32_t kJoystickButtonOffset = 48;  // 128 button bytes
inline constexpr int kJoystickMaxButtons = 128;

// Hat value of a centred hat; otherwise the direction in hundredths of a
// degree clockwise from up.
inline constexpr uint32_t kHatCentred = 0xFFFFFFFFu;

struct SJoystickState {
    int32_t axes[6] = {};   // X, Y, Z, X rotation, Y rotation, Z rotation
    int32_t sliders[2] = {};
    uint32_t hats[4] = {kHatCentred, kHatCentred, kHatCentred, kHatCentred};
    uint8_t buttons[kJoystickMaxButtons] = {};  // 0x80 while pressed

    // The 32-bit field at a state offset below the buttons (0 for others).
    int32_t field(int32_t offset) const;
};

// Opens the controller layer (the joystick and haptic subsystems). False when
// it is not available; the engine then runs without joysticks.
bool openJoystickSystem();
void closeJoystickSystem();
// Attached controllers, valid while the layer is open.
int joystickCount();

class CJoystickDevice {
public:
    CJoystickDevice() = default;
    ~CJoystickDevice();
    CJoystickDevice(const CJoystickDevice&) = delete;
    CJoystickDevice& operator=(const CJoystickDevice&) = delete;

    // Opens the controller at an enumeration index (0 to joystickCount() - 1).
    bool open(int index);
    void close();
    bool isOpen() const { return mJoystick != nullptr; }

    // The unit's own identity: two controllers of one model (same bus,
    // vendor, product, version and name) have one model identifier, so the
    // instance identifier is the model's with the unit's serial number, else
    // its device path, else its place among the attached units of its model
    // mixed into the last four bytes. Never equal to the model identifier.
    SJoystickGUID instanceGUID() const;
    // The model identifier, which older settings hold for a device.
    SJoystickGUID modelGUID() const;
    std::string instanceName() const;
    // Number of buttons as the device reports them (may exceed 128).
    int reportedButtonCount() const;
    std::vector<SJoystickObject> objects() const;
    // The name of the object at a state offset, empty when there is none.
    std::string objectName(int32_t offset) const;
    // The range of an axis or slider; every one is -32767..32767.
    void objectRange(int32_t offset, int32_t& minimum, int32_t& maximum) const;

    // Reads the device's current state. False when the device is gone.
    bool poll(SJoystickState& state);

    _SDL_Joystick* sdlJoystick() const { return mJoystick; }

private:
    _SDL_Joystick* mJoystick = nullptr;
    // Units of the same model enumerated before this one.
    int mModelOrdinal = 0;
    int mAxisCount = 0;
    int mHatCount = 0;
    int mButtonCount = 0;
};

}  // namespace platform
