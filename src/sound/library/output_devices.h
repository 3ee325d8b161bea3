#pragma once
// Output devices: the list the settings and the interface show, opening a
// device by name, by index or by default, probing the formats it takes,
// choosing and setting the output format, and the device's looping buffer
// with its start and stop. Everything goes through the platform's sound
// output (platform/audio_output.h).
#include <cstdint>
#include <string>
#include <vector>

namespace MURO {

inline constexpr int kMaxDevices = 10;
inline constexpr int kDeviceNameSize = 128;

struct SDeviceEntry {
    // Id of a device reached through a queue of blocks; -1 for a mixing device.
    int32_t blockQueueId = -1;
    // 1 for the system's default device.
    int32_t isDefault = 0;
    // The name the output backend opens it by (empty: the default device).
    std::string driver;
    char name[kDeviceNameSize] = {};
};

// The four formats probed, in this order.
enum EProbedFormat { k8Mono, k8Stereo, k16Mono, k16Stereo, kProbedFormats };

struct SDeviceState {
    std::vector<SDeviceEntry> list;
    bool listBuilt = false;
    // The list of the current backend, kept once asked.
    bool available = false;
    bool availabilityKnown = false;
    int32_t blockQueueId = -1;
    // The open device's name ("(none)" when none), 99 characters at most.
    std::string currentName = "(none)";
    bool emulated = false;
    // Settings: compatibility mode, the emulated-driver warning, and the
    // geometry of a queue of blocks (kept and written, shaping nothing here).
    bool compatibilityMode = false;
    bool warnEmulatedDriver = true;
    int32_t blockQueueBlocks = 3;
    int32_t blockQueueBlockFrames = 3072;
    // Requested rates snap to 11025, 22050 or 44100 once a device opened.
    bool snapRates = false;
    bool primary = false;
    bool primaryPan = false;
    bool primaryVolume = false;
    bool loopBuffer = false;
    int32_t lowestRate[kProbedFormats] = {};
    int32_t highestRate[kProbedFormats] = {};
};
extern SDeviceState gDevice;

// "Default output (<driver>)" first, then each device of the backend, then
// the block-queue devices; at most kMaxDevices. Built once.
void enumerateDevices();
// Drops the list and every device setting (tests, library reset).
void resetDeviceState();
// A block-queue product name: its leading run of letters, digits and blanks
// without trailing blanks.
std::string cleanDeviceName(const std::string& name);

bool openDeviceByName(const char* name);
bool openDeviceByIndex(int32_t index);
bool openDefaultDevice();
// The mixing device of a driver (null: the default), warning about an
// emulated driver unless quiet.
bool openDirectSound(const std::string* driver, bool quiet);
void closeDevice();

// A rate as the device takes it: snapped to the standard rates once a device
// is open, then limited to the probed range of the format.
int32_t snapAndLimitRate(int32_t rate, int32_t bits, int32_t channels);
// The rate the device accepts for a format, 0 when it refuses it.
int32_t acceptedRate(int32_t bits, int32_t channels, int32_t rate);

struct SOutputFormat {
    int32_t bits = 16;
    int32_t rate = 44100;
    int32_t speakerMode = 2;
};
// The best format the device takes, degrading step by step; false when even
// 8192 Hz 8-bit mono is refused. Stops output first.
bool findSupportedFormat(SOutputFormat& format);
bool setOutputFormat(int32_t bits, int32_t rate, int32_t speakerMode);

bool createDeviceBuffers();
bool startDevice();
bool stopDevice();
// The device block being played, -1 when the device cannot say.
int32_t getPlayBlock();

// The library's close: stops every voice and the output, releases the device
// and the accumulation buffer.
void closeSoundDevice();
bool selectDeviceByName(const char* name);
bool selectDevice(int32_t index);
int32_t currentDeviceIndex();

} // namespace MURO
