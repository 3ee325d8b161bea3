#pragma once
// Joysticks, yokes, pedals and throttles: every attached controller is opened
// and described (axes, sliders, hats, buttons), polled once a frame into the
// raw readings of the analog axis rows and a flat array of 256 button places
// (hat directions included), and reopened when a device is lost.
//
// The analog axis table itself (which control each row drives, its
// normalisation and null zone) belongs to the shell; it hands the table to
// this layer with setAnalogAxisTable. Without a table the poll still fills the
// button places.
#include "platform/joystick_device.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class CHapticDevice;
}

inline constexpr int kAnalogAxisCount = 18;
// Slots of the axis binding table; only the first kAnalogAxisCount are used.
inline constexpr int kAxisBindingSlots = 384;
inline constexpr int kJoystickButtonPlaces = 256;
// Entries of a hat in the button places: up, up-right, right, down-right,
// down, down-left, left, up-left.
inline constexpr int kHatEntries = 8;
// Objects of a device: the six axes, two sliders and four hats, indexed as
// in the object mask and as a row's device axis.
inline constexpr int kJoystickObjects = 12;

enum : uint32_t {
    kObjectBitX = 1u << 0,
    kObjectBitY = 1u << 1,
    kObjectBitZ = 1u << 2,
    kObjectBitRx = 1u << 3,
    kObjectBitRy = 1u << 4,
    kObjectBitRz = 1u << 5,
    kObjectBitSlider0 = 1u << 6,
    kObjectBitSlider1 = 1u << 7,
    kObjectBitHat0 = 1u << 8,
};

// One row of the analog axis table.
struct SAnalogAxis {
    int32_t deviceAxis;  // object index 0..11 that feeds the row
    // 0 off; -1 from any joystick that has the device axis; 1 only from the
    // joystick whose identifier the row holds.
    int32_t enabled;
    const char* displayName;
    const char* groupName;
    uint8_t invertedByDefault;
    uint8_t noNullZone;
    uint8_t unipolar;
    uint8_t swapped;
    // Filled by the poll: the raw values of the bottom and the top of the
    // range, the rest value and the last reading.
    int32_t lowEnd;
    int32_t highEnd;
    int32_t centre;
    int32_t rawValue;
};

struct SAnalogAxisTable {
    int32_t count;
    SAnalogAxis rows[kAnalogAxisCount];
};

void setAnalogAxisTable(SAnalogAxisTable* table);
SAnalogAxisTable* analogAxisTable();

// One opened controller.
struct SJoystickRecord {
    platform::CJoystickDevice device;
    platform::SJoystickGUID instanceGUID;
    // The model's identifier, which settings written before units had their
    // own identity hold: a row naming it binds to the first unit of the model.
    platform::SJoystickGUID modelGUID;
    std::string instanceName;
    // Objects present: bits 0 to 5 the axes, 6 and 7 the sliders, 8 to 11 the
    // hats (see kObjectBit...).
    uint32_t objectMask = 0;
    int32_t buttonCount = 0;
    int32_t hatCount = 0;
    int32_t sliderCount = 0;
    int32_t minimum[kJoystickObjects] = {};
    int32_t maximum[kJoystickObjects] = {};
    int32_t centre[kJoystickObjects] = {};
    // The device's places in the button array: its buttons from firstButton
    // (buttonPlaces of them, fewer than buttonCount when the array filled
    // up), its hats' entries from firstHatEntry, 8 a hat.
    int32_t firstButton = 0;
    int32_t buttonPlaces = 0;
    int32_t firstHatEntry = 0;
    // The force-feedback side, null for a device without one.
    std::unique_ptr<platform::CHapticDevice> haptic;
    platform::SJoystickState state;
};

// What the layers above supply: the recreation of every force-feedback effect
// after the joysticks have been (re)opened, and the notice that the devices
// are about to be released (effects then drop what they hold of them). Unset
// hooks do nothing.
struct SJoystickHooks {
    void (*recreateForceEffects)() = nullptr;
    void (*forgetForceEffects)() = nullptr;
};
extern SJoystickHooks gJoystickHooks;

// (Re)opens the controller layer and every attached joystick.
void openDirectInput();
// Releases every device and the controller layer.
void closeDirectInput();
// One poll of every device; 0 when no joystick is open.
int pollJoysticks();

// The device's instance name and the name of the object behind a button
// place (a hat's entries get " Up" ... " Up Left" appended). Nothing is
// filled for a place outside the array or one no device has.
void getButtonName(int button, std::string& deviceName, std::string& objectName);

// The joystick identifier of an axis row, as its four 32-bit words.
void setAxisGUID(int axis, uint32_t part0, uint32_t part1, uint32_t part2, uint32_t part3);
platform::SJoystickGUID getAxisGUID(int axis);

// The open device a row is bound to (rows enabled with 1 only), or null.
SJoystickRecord* findDeviceForAxis(int axis);

// 2 while at least one device is open, 0 otherwise.
int joystickState();
bool directInputOpen();
int joystickDeviceCount();
SJoystickRecord* joystickDevice(int index);
// The 256 button places (each 0 or 1); consumers may clear a place to take a
// press, which then stays cleared until the button is released.
uint8_t* joystickButtons();
// Button places that real buttons take.
int joystickButtonCount();
