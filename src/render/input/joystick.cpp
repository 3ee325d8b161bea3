/*
 * Keeps the attached controllers open and turns their readings into analog axis rows and one flat
 * array of button places. openDirectInput builds the device list, hands out button places and
 * resolves each row's stored identifier to an open device; pollJoysticks then reads the devices in
 * that order and writes through the table and the array. The axis table and identifiers have to be
 * set before opening for rows to bind to their own joystick. Closing or reopening, which a poll
 * may do itself, destroys the records, so pointers to them last only until then.
 */
#include "render/input/joystick.h"

#include "platform/haptic_device.h"

#include <algorithm>
#include <cstring>
#include <vector>

SJoystickHooks gJoystickHooks;

namespace {

// A row's binding: the joystick the user assigned (from the settings) and the
// open device it resolved to.
struct SAxisBinding {
    // Survives closing and reopening; only the device pointer beside it is reset and resolved
    // again.
    platform::SJoystickGUID guid;
    SJoystickRecord* device = nullptr;
};

SAnalogAxisTable* gAxisTable = nullptr;
SAxisBinding gAxisBindings[kAxisBindingSlots];

bool gSystemOpen = false;
// Held by pointer so that a record keeps its address while the list grows.
std::vector<std::unique_ptr<SJoystickRecord>> gDevices;
int gJoystickState = 0;
int gButtonCount = 0;  // places taken by real buttons
// A lost device makes the poll reopen everything once; set until a device
// reads again.
bool gReopened = false;

uint8_t gButtons[kJoystickButtonPlaces];
// The last accepted states. A place stays 1 here while its taken press is still held, which is how
// the poll recognises it.
uint8_t gPreviousButtons[kJoystickButtonPlaces];

// Indexed by hatEntry's result; the leading blank separates the direction from the hat's name it
// is appended to.
const char* const kHatDirectionNames[kHatEntries] = {" Up",   " Up Right",  " Right", " Down Right",
                                                    " Down", " Down Left", " Left",  " Up Left"};

int32_t objectOffset(int object) { return object * 4; }

// The entry of a hat's eight that its angle (degrees clockwise from up)
// falls in, or -1 for none.
int hatEntry(uint32_t value)
{
    // The value is in hundredths of a degree: 4500 gives 45, the up-right entry. Up takes both
    // ends of the circle, 0 to 21 and 337 to 360.
    uint32_t a = value / 100;
    if (a < 22) return 0;
    if (a <= 66) return 1;
    if (a <= 111) return 2;
    if (a <= 156) return 3;
    if (a <= 201) return 4;
    if (a <= 246) return 5;
    if (a < 292) return 6;
    if (a < 337) return 7;
    if (a < 361) return 0;
    return -1;
}

// Describes an opened device; false when it cannot be used.
bool describeDevice(SJoystickRecord& record)
{
    if (record.device.reportedButtonCount() > platform::kJoystickMaxButtons) return false;
    for (const platform::SJoystickObject& object : record.device.objects()) {
        switch (object.type) {
        case platform::JoystickObjectType::Axis:
            // Offsets are four bytes an object, so offset 8 sets bit 2, the Z axis.
            record.objectMask |= 1u << (object.offset / 4);
            break;
        case platform::JoystickObjectType::Hat:
            if (record.hatCount >= 4) break;
            record.objectMask |= kObjectBitHat0 << record.hatCount;
            ++record.hatCount;
            break;
        case platform::JoystickObjectType::Slider:
            // A third slider would set bit 8, which belongs to the first hat.
            if (record.sliderCount >= 2) break;
            record.objectMask |= kObjectBitSlider0 << record.sliderCount;
            ++record.sliderCount;
            break;
        case platform::JoystickObjectType::Button:
            ++record.buttonCount;
            break;
        }
    }
    // A slider stands in for a missing throttle axis: the device then counts
    // as having a Z axis too.
    if (record.objectMask & kObjectBitSlider0) record.objectMask |= kObjectBitZ;
    // Ranges in the order the axes, the hats, then the sliders.
    static const int kRangeOrder[kJoystickObjects] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 6, 7};
    for (int object : kRangeOrder) {
        if (!(record.objectMask & (1u << object))) continue;
        int32_t minimum = 0;
        int32_t maximum = 0;
        record.device.objectRange(objectOffset(object), minimum, maximum);
        record.minimum[object] = minimum;
        record.maximum[object] = maximum;
        // Midway between the ends: a range of 0 to 65535 rests at 32767.
        record.centre[object] = minimum + (maximum - minimum) / 2;
    }
    record.instanceGUID = record.device.instanceGUID();
    record.modelGUID = record.device.modelGUID();
    record.instanceName = record.device.instanceName();
    return true;
}

void closeDevices()
{
    // Runs while the records still exist, since the effects may hold on to them.
    if (!gDevices.empty() && gJoystickHooks.forgetForceEffects) gJoystickHooks.forgetForceEffects();
    for (SAxisBinding& binding : gAxisBindings) binding.device = nullptr;
    gDevices.clear();
}

// The open device a stored identifier names: the unit with that identity,
// else (an identifier from older settings, the model's) the first unit of
// that model.
SJoystickRecord* deviceWithIdentity(const platform::SJoystickGUID& guid)
{
    // Two full passes, so that an exact unit later in the list wins over an earlier unit that
    // merely shares the model.
    for (auto& device : gDevices) {
        if (device->instanceGUID == guid) return device.get();
    }
    for (auto& device : gDevices) {
        if (device->modelGUID == guid) return device.get();
    }
    return nullptr;
}

}  // namespace

// Keeps the pointer, not a copy: the table must outlive its use here, as opening and polling both
// write into its rows.
void setAnalogAxisTable(SAnalogAxisTable* table) { gAxisTable = table; }
SAnalogAxisTable* analogAxisTable() { return gAxisTable; }

void closeDirectInput()
{
    closeDevices();
    gJoystickState = 0;
    if (gSystemOpen) platform::closeJoystickSystem();
    gSystemOpen = false;
}

void openDirectInput()
{
    closeDirectInput();
    std::memset(gButtons, 0, sizeof gButtons);
    std::memset(gPreviousButtons, 0, sizeof gPreviousButtons);
    gButtonCount = 0;

    if (!platform::openJoystickSystem()) return;
    gSystemOpen = true;

    int count = platform::joystickCount();
    for (int index = 0; index < count; ++index) {
        auto record = std::make_unique<SJoystickRecord>();
        // A skipped device leaves no record, so positions in gDevices can differ from the
        // platform's indices.
        if (!record->device.open(index)) continue;
        if (!describeDevice(*record)) continue;
        record->firstButton = gButtonCount;
        // Devices with 100, 100 and 80 buttons start at 0, 100 and 200, and the last gets only the
        // 56 places left.
        record->buttonPlaces = std::min(record->buttonCount, kJoystickButtonPlaces - gButtonCount);
        gButtonCount += record->buttonPlaces;
        record->haptic = platform::openHapticDevice(record->device);
        gDevices.push_back(std::move(record));
    }

    if (gAxisTable) {
        int rows = std::clamp(gAxisTable->count, 0, kAnalogAxisCount);
        for (int axis = 0; axis < rows; ++axis) {
            SAnalogAxis& row = gAxisTable->rows[axis];
            SAxisBinding& binding = gAxisBindings[axis];
            binding.device = nullptr;
            if (row.enabled == 1) {
                binding.device = deviceWithIdentity(binding.guid);
                // The assigned joystick is absent, so the row takes any joystick that has the
                // axis. Nothing here sets it back to 1.
                if (!binding.device) row.enabled = -1;
            }
        }
    }

    // Hat entries follow all real buttons, 8 for every hat of every device;
    // entries that would lie past the array are dropped.
    int nextHatEntry = gButtonCount;
    for (auto& device : gDevices) {
        // With 20 real buttons and two devices of one hat each, the hats start at 20 and 28.
        device->firstHatEntry = nextHatEntry;
        nextHatEntry += device->hatCount * kHatEntries;
    }

    gJoystickState = gDevices.empty() ? 0 : 2;
    if (gJoystickHooks.recreateForceEffects) gJoystickHooks.recreateForceEffects();
}

int pollJoysticks()
{
    if (gJoystickState == 0) return 0;
    // The places as the consumers left them since the last poll.
    uint8_t consumed[kJoystickButtonPlaces];
    std::memcpy(consumed, gButtons, sizeof consumed);

    // Marks rows that already have an off-centre reading. Until then each later eligible device
    // overwrites the row, so a stick at rest does not mask one being moved.
    bool claimed[kAnalogAxisCount] = {};
    for (size_t d = 0; d < gDevices.size(); ++d) {
        SJoystickRecord& device = *gDevices[d];
        if (!device.device.poll(device.state)) {
            if (!gReopened) {
                gReopened = true;
                // This destroys the record that device refers to and the list being walked, so the
                // poll has to return at once.
                openDirectInput();
            }
            return 1;
        }
        gReopened = false;
        const platform::SJoystickState& state = device.state;

        if (gAxisTable) {
            int rows = std::clamp(gAxisTable->count, 0, kAnalogAxisCount);
            for (int axis = 0; axis < rows; ++axis) {
                SAnalogAxis& row = gAxisTable->rows[axis];
                if (claimed[axis]) continue;
                if (gAxisBindings[axis].device != &device && row.enabled != -1) continue;
                int object = row.deviceAxis;
                // The range test comes first because the index is used as a shift count and an
                // array index.
                if (object < 0 || object >= kJoystickObjects || !(device.objectMask & (1u << object))) continue;
                row.rawValue = state.field(objectOffset(object));
                // Either flag alone exchanges the ends, both together cancel out: a range of 0 to
                // 1000 then has lowEnd 0 again.
                bool exchanged = (row.invertedByDefault != 0) != (row.swapped != 0);
                row.lowEnd = exchanged ? device.maximum[object] : device.minimum[object];
                row.highEnd = exchanged ? device.minimum[object] : device.maximum[object];
                row.centre = device.centre[object];
                if (row.rawValue != row.centre) claimed[axis] = true;
            }
        }

        for (int b = 0; b < device.buttonPlaces; ++b) {
            gButtons[device.firstButton + b] = state.buttons[b] ? 1 : 0;
        }
        for (int hat = 0; hat < device.hatCount; ++hat) {
            int first = device.firstHatEntry + hat * kHatEntries;
            // All eight are cleared first, so a hat turned from up to right does not leave both
            // set.
            for (int e = 0; e < kHatEntries; ++e) {
                if (first + e < kJoystickButtonPlaces) gButtons[first + e] = 0;
            }
            uint32_t value = state.hats[hat];
            // Low 16 bits all set mean a centred hat, whose entries stay cleared.
            if ((value & 0xFFFF) == 0xFFFF) continue;
            int entry = hatEntry(value);
            if (entry >= 0 && first + entry < kJoystickButtonPlaces) gButtons[first + entry] = 1;
        }
    }

    // A press that a consumer took (cleared) stays cleared until the button
    // is released.
    for (int p = 0; p < kJoystickButtonPlaces; ++p) {
        // A taken press reads consumed 0, previous 1, now 1: the place is cleared and previous
        // stays 1, so the next poll does the same. On release previous drops to 0 and the next
        // press passes.
        if (consumed[p] == 0 && gPreviousButtons[p] == 1 && gButtons[p] == 1) {
            gButtons[p] = 0;
        } else {
            gPreviousButtons[p] = gButtons[p];
        }
    }
    return 1;
}

void getButtonName(int button, std::string& deviceName, std::string& objectName)
{
    if (button < 0 || button >= kJoystickButtonPlaces) return;
    for (auto& device : gDevices) {
        if (button >= device->firstButton && button < device->firstButton + device->buttonPlaces) {
            deviceName = device->instanceName;
            objectName = device->device.objectName(platform::kJoystickButtonOffset + (button - device->firstButton));
            return;
        }
        int hatEntries = device->hatCount * kHatEntries;
        if (button >= device->firstHatEntry && button < device->firstHatEntry + hatEntries) {
            int entry = button - device->firstHatEntry;
            deviceName = device->instanceName;
            // Entry 11 is the second hat (11 / 8 = 1, offset 4 further on) and direction 3, " Down
            // Right".
            objectName = device->device.objectName(platform::kJoystickHatOffset + 4 * (entry / kHatEntries)) +
                         kHatDirectionNames[entry % kHatEntries];
            return;
        }
    }
}

// Stores the identifier only; the poll follows the new binding after the next openDirectInput,
// while findDeviceForAxis sees it at once.
void setAxisGUID(int axis, uint32_t part0, uint32_t part1, uint32_t part2, uint32_t part3)
{
    if (axis < 0 || axis >= kAxisBindingSlots) return;
    const uint32_t parts[4] = {part0, part1, part2, part3};
    gAxisBindings[axis].guid = platform::SJoystickGUID::fromParts(parts);
}

platform::SJoystickGUID getAxisGUID(int axis)
{
    if (axis < 0 || axis >= kAxisBindingSlots) return {};
    return gAxisBindings[axis].guid;
}

SJoystickRecord* findDeviceForAxis(int axis)
{
    if (!gAxisTable || axis < 0 || axis >= std::clamp(gAxisTable->count, 0, kAnalogAxisCount)) return nullptr;
    if (gAxisTable->rows[axis].enabled != 1) return nullptr;
    return deviceWithIdentity(gAxisBindings[axis].guid);
}

int joystickState() { return gJoystickState; }
bool directInputOpen() { return gSystemOpen; }
int joystickDeviceCount() { return static_cast<int>(gDevices.size()); }

SJoystickRecord* joystickDevice(int index)
{
    if (index < 0 || index >= joystickDeviceCount()) return nullptr;
    return gDevices[index].get();
}

uint8_t* joystickButtons() { return gButtons; }
// Also the place where the first hat's entries begin, as hats follow the buttons.
int joystickButtonCount() { return gButtonCount; }
