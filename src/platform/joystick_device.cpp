/*
 * Reads game controllers through SDL and turns their axes, hats and buttons into one fixed state
 * record. openJoystickSystem has to succeed before joystickCount finds anything; a device is then
 * opened by its index. open stores the axis, hat and button counts, and objects and poll cut them
 * to the same limits, so a listed offset has a matching field in the polled state. Identifiers go
 * through a 16-byte form, which gives the same words whatever the host's byte order.
 */
#include "platform/joystick_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr int kReportedAxes = 6;
constexpr int kReportedSliders = 2;
constexpr int kReportedHats = 4;
// Shared by axisValue and objectRange, so that a polled value cannot fall outside the range
// reported for it.
constexpr int32_t kAxisLimit = 32767;

int32_t axisValue(SDL_Joystick* joystick, int axis)
{
    return std::max<int32_t>(SDL_JoystickGetAxis(joystick, axis), -kAxisLimit);
}

const char* const kAxisNames[kReportedAxes] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation",
                                               "Z Rotation"};

uint32_t readLittle32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Hat directions as hundredths of a degree clockwise from up.
uint32_t hatAngle(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kHatCentred;
    }
}

// Opens not yet matched by a close; it keeps a surplus closeJoystickSystem from releasing a
// subsystem that it did not start.
int gSystemOpenCount = 0;

}  // namespace

// data2 fills the low half of the second word and data3 the high half: 0x1234 and 0x5678 give
// 0x56781234.
void SJoystickGUID::toParts(uint32_t parts[4]) const
{
    parts[0] = data1;
    parts[1] = static_cast<uint32_t>(data2) | (static_cast<uint32_t>(data3) << 16);
    parts[2] = readLittle32(data4);
    parts[3] = readLittle32(data4 + 4);
}

// The inverse of toParts: each word is laid out low byte first, then fromBytes splits the bytes
// into fields.
SJoystickGUID SJoystickGUID::fromParts(const uint32_t parts[4])
{
    uint8_t bytes[16];
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(parts[i] >> (8 * b));
    }
    return fromBytes(bytes);
}

SJoystickGUID SJoystickGUID::fromBytes(const uint8_t bytes[16])
{
    SJoystickGUID guid;
    guid.data1 = readLittle32(bytes);
    guid.data2 = static_cast<uint16_t>(bytes[4] | (bytes[5] << 8));
    guid.data3 = static_cast<uint16_t>(bytes[6] | (bytes[7] << 8));
    std::memcpy(guid.data4, bytes + 8, 8);
    return guid;
}

// Offset 28 is index 7, the second slider; offset 36 is index 9, the second hat. Unaligned offsets
// and those from 48 on give 0. A centred hat comes back as -1, since its value is read as signed.
int32_t SJoystickState::field(int32_t offset) const
{
    if (offset < 0 || offset >= kJoystickButtonOffset || offset % 4 != 0) return 0;
    int index = offset / 4;
    if (index < 6) return axes[index];
    if (index < 8) return sliders[index - 6];
    return static_cast<int32_t>(hats[index - 8]);
}

bool openJoystickSystem()
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    // Force feedback is optional: without it every device simply has none.
    SDL_InitSubSystem(SDL_INIT_HAPTIC);
    ++gSystemOpenCount;
    return true;
}

// SDL counts the starts of a subsystem, so each successful open needs one close. Haptic is
// released only if it is running, as its start may have failed.
void closeJoystickSystem()
{
    if (gSystemOpenCount == 0) return;
    --gSystemOpenCount;
    if (SDL_WasInit(SDL_INIT_HAPTIC)) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

int joystickCount()
{
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return 0;
    return std::max(0, SDL_NumJoysticks());
}

CJoystickDevice::~CJoystickDevice() { close(); }

bool CJoystickDevice::open(int index)
{
    // Closing first means that a failed open leaves the device closed with zero counts, not still
    // on the earlier controller.
    close();
    mJoystick = SDL_JoystickOpen(index);
    if (!mJoystick) return false;
    const SDL_JoystickGUID model = SDL_JoystickGetDeviceGUID(index);
    mModelOrdinal = 0;
    // Only lower indices count: with one model at indices 0 and 2 and another at 1, opening index
    // 2 gives ordinal 1.
    for (int i = 0; i < index; ++i) {
        const SDL_JoystickGUID other = SDL_JoystickGetDeviceGUID(i);
        if (std::memcmp(other.data, model.data, sizeof model.data) == 0) ++mModelOrdinal;
    }
    mAxisCount = std::max(0, SDL_JoystickNumAxes(mJoystick));
    mHatCount = std::max(0, SDL_JoystickNumHats(mJoystick));
    mButtonCount = std::max(0, SDL_JoystickNumButtons(mJoystick));
    return true;
}

void CJoystickDevice::close()
{
    if (mJoystick) SDL_JoystickClose(mJoystick);
    mJoystick = nullptr;
    mAxisCount = mHatCount = mButtonCount = 0;
    mModelOrdinal = 0;
}

SJoystickGUID CJoystickDevice::modelGUID() const
{
    if (!mJoystick) return {};
    SDL_JoystickGUID guid = SDL_JoystickGetGUID(mJoystick);
    return SJoystickGUID::fromBytes(guid.data);
}

SJoystickGUID CJoystickDevice::instanceGUID() const
{
    if (!mJoystick) return {};
    SDL_JoystickGUID guid = SDL_JoystickGetGUID(mJoystick);
    // What tells this unit from others of its model, most lasting first.
    std::string unit;
    const char* serial = SDL_JoystickGetSerial(mJoystick);
    const char* path = SDL_JoystickPath(mJoystick);
    // The prefix keeps a serial number from hashing like a path of the same text. The ordinal
    // comes last because it depends on which other units are attached.
    if (serial && *serial) {
        unit = std::string("serial:") + serial;
    } else if (path && *path) {
        unit = std::string("path:") + path;
    } else {
        unit = "unit:" + std::to_string(mModelOrdinal);
    }
    // FNV-1a; a zero hash would leave the model identifier, so it is never 0.
    uint32_t hash = 2166136261u;
    for (unsigned char c : unit) hash = (hash ^ c) * 16777619u;
    if (hash == 0) hash = 1;
    // The hash is XORed in low byte first. As it is not zero, at least one of bytes 12 to 15
    // changes, while the first twelve stay those of the model.
    for (int b = 0; b < 4; ++b) guid.data[12 + b] ^= static_cast<uint8_t>(hash >> (8 * b));
    return SJoystickGUID::fromBytes(guid.data);
}

std::string CJoystickDevice::instanceName() const
{
    const char* name = mJoystick ? SDL_JoystickName(mJoystick) : nullptr;
    return name ? name : "";
}

int CJoystickDevice::reportedButtonCount() const { return mButtonCount; }

std::vector<SJoystickObject> CJoystickDevice::objects() const
{
    std::vector<SJoystickObject> list;
    int axes = std::min(mAxisCount, kReportedAxes);
    for (int i = 0; i < axes; ++i) list.push_back({JoystickObjectType::Axis, kJoystickAxisOffset + 4 * i, kAxisNames[i]});
    // The clamp covers both ends: 4 axes give -2 and so no slider, 7 give one, and 9 give 3, cut
    // to two.
    int sliders = std::clamp(mAxisCount - kReportedAxes, 0, kReportedSliders);
    for (int i = 0; i < sliders; ++i) list.push_back({JoystickObjectType::Slider, kJoystickSliderOffset + 4 * i, "Slider"});
    int hats = std::min(mHatCount, kReportedHats);
    for (int i = 0; i < hats; ++i) {
        list.push_back({JoystickObjectType::Hat, kJoystickHatOffset + 4 * i, "Hat Switch " + std::to_string(i + 1)});
    }
    int buttons = std::min(mButtonCount, kJoystickMaxButtons);
    for (int i = 0; i < buttons; ++i) {
        // Buttons take one byte each, unlike the four-byte fields before them, so Button 3 is at
        // offset 50.
        list.push_back({JoystickObjectType::Button, kJoystickButtonOffset + i, "Button " + std::to_string(i + 1)});
    }
    return list;
}

// Builds the object list anew on each call and matches offsets exactly; an offset inside a field,
// such as 2, finds nothing.
std::string CJoystickDevice::objectName(int32_t offset) const
{
    for (const SJoystickObject& object : objects()) {
        if (object.offset == offset) return object.name;
    }
    return {};
}

void CJoystickDevice::objectRange(int32_t, int32_t& minimum, int32_t& maximum) const
{
    minimum = -kAxisLimit;
    maximum = kAxisLimit;
}

// SDL's values are refreshed before they are read. When the device is closed or detached the
// caller's state stays as it was; otherwise it is reset first, so absent axes read 0 and absent
// hats read centred.
bool CJoystickDevice::poll(SJoystickState& state)
{
    if (!mJoystick) return false;
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(mJoystick)) return false;
    state = SJoystickState{};
    int axes = std::min(mAxisCount, kReportedAxes);
    for (int i = 0; i < axes; ++i) state.axes[i] = axisValue(mJoystick, i);
    int sliders = std::clamp(mAxisCount - kReportedAxes, 0, kReportedSliders);
    for (int i = 0; i < sliders; ++i) state.sliders[i] = axisValue(mJoystick, kReportedAxes + i);
    int hats = std::min(mHatCount, kReportedHats);
    for (int i = 0; i < hats; ++i) state.hats[i] = hatAngle(SDL_JoystickGetHat(mJoystick, i));
    int buttons = std::min(mButtonCount, kJoystickMaxButtons);
    for (int i = 0; i < buttons; ++i) state.buttons[i] = SDL_JoystickGetButton(mJoystick, i) ? 0x80 : 0;
    return true;
}

}  // namespace platform
