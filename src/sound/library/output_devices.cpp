/*
 * Finds the outputs the platform offers, opens one, learns which formats it takes and sets up the
 * looping buffer it plays. Opening runs through openDirectSound, which probes the rates and leaves
 * a first format in gOutput; setOutputFormat then works out the blocks and creates the buffer,
 * without which startDevice refuses to play. What is known of the device is kept in gDevice, the
 * format and block sizes in gOutput. Functions holding the library lock call others here that take
 * it again, so the lock has to nest. A device that fails while opening, or refuses its buffers, is
 * closed again.
 */
#include "sound/library/output_devices.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/text/message_lookup.h"
#include "platform/audio_output.h"
#include "platform/message_box.h"
#include "sound/library/mixer_thread.h"
#include "sound/library/sound_library.h"
#include "sound/library/voices.h"

namespace MURO {

SDeviceState gDevice;

namespace {

constexpr char kUnknownBoard[] = "Unknown Sound Board";
// The name of a device that opened but is not in the list.
constexpr char kUnlistedDevice[] = "(DirectSuX)";
constexpr char kEmulatedCaption[] = "No native DirectSound Driver.";
constexpr char kEmulatedText[] =
    "The sound device does not have a DirectSound driver.\n\nDirectSound functions are being emulated through "
    "standard WavOut functions.\n\nExpect high latency, performance and quality degradation, possibly "
    "malfunctions.\n\nDo you want to see this warning again?";
constexpr size_t kCurrentNameLength = 99;
constexpr int32_t kLowestRate = 8192;
constexpr int32_t kHighestRate = 44100;
constexpr int32_t kProbeStep = 2048;

platform::CAudioOutput& deviceOutput() { return platform::audioOutput(); }

SDeviceEntry makeEntry(int32_t queueId, int32_t isDefault, const std::string& driver, const std::string& name)
{
    SDeviceEntry entry;
    entry.blockQueueId = queueId;
    entry.isDefault = isDefault;
    entry.driver = driver;
    // A longer name is cut to 127 characters here, while driver keeps the whole string, so the
    // device still opens by its full backend name.
    std::snprintf(entry.name, sizeof entry.name, "%s", name.empty() ? kUnknownBoard : name.c_str());
    return entry;
}

// The result indexes lowestRate and highestRate, so it has to follow the order of EProbedFormat:
// 16-bit stereo gives 2 + 1 = 3, which is k16Stereo. Bits other than 16 count as 8, which keeps
// the index within 0 to 3 even for a request that is not validated yet.
int32_t formatIndex(int32_t bits, int32_t channels)
{
    return (bits == 16 ? 2 : 0) + (channels == 2 ? 1 : 0);
}

// Probes the rate range of every format and chooses the one to use.
bool probeFormats(const std::string& name)
{
    bool any = false;
    for (int32_t f = 0; f < kProbedFormats; ++f) {
        const int32_t bits = f >= k16Mono ? 16 : 8;
        const int32_t channels = (f == k8Stereo || f == k16Stereo) ? 2 : 1;
        gDevice.lowestRate[f] = gDevice.highestRate[f] = 0;
        // Climbs until the device takes a rate above 8192. With snapping on, the first try of 8192
        // is asked as 11025, so a device that takes it gets 11025 as its lowest rate; in
        // compatibility mode rates pass unchanged, 8192 itself does not count and the result is
        // 10240.
        for (int32_t rate = kLowestRate; rate <= kHighestRate; rate += kProbeStep) {
            const int32_t accepted = acceptedRate(bits, channels, rate);
            if (accepted > kLowestRate) {
                gDevice.lowestRate[f] = accepted;
                break;
            }
        }
        // Comes down from 44100 so that this rate itself is tried: the climbing steps from 8192
        // end at 43008. A format refused throughout keeps 0 in both arrays, which later code reads
        // as no known limit.
        for (int32_t rate = kHighestRate; rate >= kLowestRate; rate -= kProbeStep) {
            const int32_t accepted = acceptedRate(bits, channels, rate);
            if (accepted > kLowestRate) {
                gDevice.highestRate[f] = accepted;
                break;
            }
        }
        any = any || gDevice.highestRate[f] > 0;
    }
    if (!any) return false;
    SOutputFormat format;
    if (!findSupportedFormat(format)) return false;
    gOutput.bits = format.bits;
    gOutput.rate = format.rate;
    gOutput.speakerMode = format.speakerMode;
    gOutput.blockFrames = 0;
    // With formatSet false and the output stopped by findSupportedFormat, setOutputFormat builds
    // the buffers even when asked for exactly this format.
    gOutput.formatSet = false;
    gDevice.currentName = name.substr(0, kCurrentNameLength);
    return true;
}

// A null driver looks for the default entry, otherwise the driver string must match a non-default
// one exactly. The pointer leads into gDevice.list and ends with the list's contents.
const SDeviceEntry* entryOfDriver(const std::string* driver)
{
    for (const SDeviceEntry& entry : gDevice.list) {
        if (entry.blockQueueId >= 0) continue;
        if (driver ? (!entry.isDefault && entry.driver == *driver) : entry.isDefault != 0) return &entry;
    }
    return nullptr;
}

} // namespace

void enumerateDevices()
{
    if (gDevice.listBuilt) return;
    // Set before the backend is asked, so an empty driver name leaves an empty list that is not
    // tried again until resetDeviceState.
    gDevice.listBuilt = true;
    gDevice.list.clear();
    platform::CAudioOutput& out = deviceOutput();
    const std::string driver = out.driverName();
    if (driver.empty()) return;
    gDevice.list.push_back(makeEntry(-1, 1, "", "Default output (" + driver + ")"));
    for (const std::string& name : out.deviceNames()) {
        // The cap counts the default entry too, and because block-queue devices are added last,
        // they are the first to be left out.
        if (gDevice.list.size() >= kMaxDevices) return;
        gDevice.list.push_back(makeEntry(-1, 0, name, name.substr(0, kDeviceNameSize - 1)));
    }
    int32_t id = 0;
    for (const std::string& name : out.blockQueueDeviceNames()) {
        if (gDevice.list.size() >= kMaxDevices) return;
        gDevice.list.push_back(makeEntry(id++, 0, "", cleanDeviceName(name)));
    }
}

void resetDeviceState() { gDevice = SDeviceState(); }

std::string cleanDeviceName(const std::string& name)
{
    size_t end = 0;
    while (end < name.size()) {
        const auto c = static_cast<unsigned char>(name[end]);
        if (!std::isalnum(c) && c != ' ') break;
        ++end;
    }
    while (end > 0 && name[end - 1] == ' ') --end;
    return name.substr(0, std::min(end, static_cast<size_t>(kDeviceNameSize - 1)));
}

bool openDeviceByName(const char* name)
{
    if (!name) return false;
    enumerateDevices();
    // Case is ignored and the first match wins, so of two devices with the same listed name the
    // later one can be opened by index but not by name.
    for (size_t i = 0; i < gDevice.list.size(); ++i)
        if (::strcasecmp(gDevice.list[i].name, name) == 0) return openDeviceByIndex(static_cast<int32_t>(i));
    return false;
}

bool openDeviceByIndex(int32_t index)
{
    enumerateDevices();
    if (index < 0 || index >= static_cast<int32_t>(gDevice.list.size())) return false;
    const SDeviceEntry& entry = gDevice.list[static_cast<size_t>(index)];
    // The system has no block-queue output: such entries come from a test's
    // backend and do not open.
    if (entry.blockQueueId >= 0) return false;
    const std::string driver = entry.driver;
    return openDirectSound(entry.isDefault ? nullptr : &driver, false);
}

// The first attempt is quiet, so the question about an emulated driver is not asked until the last
// call, once nothing better was found.
bool openDefaultDevice()
{
    enumerateDevices();
    if (openDirectSound(nullptr, true)) {
        if (!gDevice.emulated) return true;
    }
    // openDirectSound refuses to work while gOutput.deviceOpen is set, so the emulated device has
    // to be closed before the next attempt.
    closeDevice();
    for (size_t i = 0; i < gDevice.list.size(); ++i)
        if (gDevice.list[i].blockQueueId >= 0 && openDeviceByIndex(static_cast<int32_t>(i))) return true;
    return openDirectSound(nullptr, false);
}

bool openDirectSound(const std::string* driver, bool quiet)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    gDevice.blockQueueId = -1;
    if (gOutput.deviceOpen) return false;
    // Clears what an earlier device left behind; closeDevice also resets deviceOpen, so the flag
    // has to be set after it.
    closeDevice();
    gOutput.deviceOpen = true;
    platform::CAudioOutput& out = deviceOutput();
    if (!out.open(driver ? *driver : std::string())) {
        closeDevice();
        return false;
    }
    gDevice.emulated = out.capabilities().emulated;
    if (!gDevice.emulated) {
        // A native driver arms the warning again, even if the user had switched it off for an
        // emulated one.
        gDevice.warnEmulatedDriver = true;
    } else if (!quiet && gDevice.warnEmulatedDriver) {
        const platform::MessageBoxAnswer answer = platform::showMessageBox(lookupMessage(kEmulatedCaption),
            lookupMessage(kEmulatedText), platform::MessageBoxButtons::YesNo, platform::MessageBoxIcon::Warning);
        if (answer == platform::MessageBoxAnswer::No) gDevice.warnEmulatedDriver = false;
    }
    // This has to come before probeFormats, whose calls to acceptedRate then see the standard
    // rates rather than each probing step.
    gDevice.snapRates = true;
    if (!gDevice.compatibilityMode) {
        // Pan control is the first a device may refuse, then volume control.
        const bool controls[][2] = {{true, true}, {false, true}, {false, false}};
        bool created = false;
        for (const auto& asked : controls) {
            if (out.createPrimary(asked[0], asked[1])) {
                gDevice.primaryPan = asked[0];
                gDevice.primaryVolume = asked[1];
                created = true;
                break;
            }
        }
        if (!created) {
            closeDevice();
            return false;
        }
        gDevice.primary = true;
    }
    enumerateDevices();
    const SDeviceEntry* entry = entryOfDriver(driver);
    if (!probeFormats(entry ? entry->name : kUnlistedDevice)) {
        closeDevice();
        return false;
    }
    return true;
}

// The guard is not tested, so closing goes ahead even without the lock. It may be called when
// nothing is open, as openDirectSound does.
void closeDevice()
{
    CLibraryLockGuard guard;
    platform::CAudioOutput& out = deviceOutput();
    out.releaseLoopBuffer();
    out.close();
    gDevice.blockQueueId = -1;
    gDevice.primary = gDevice.loopBuffer = false;
    gOutput.deviceOpen = false;
    gOutput.formatSet = false;
}

int32_t snapAndLimitRate(int32_t rate, int32_t bits, int32_t channels)
{
    // Up to 16536 becomes 11025, from there to 33074 becomes 22050 and the rest 44100: a request
    // for 32000 gives 22050.
    if (gDevice.snapRates) rate = rate <= 16536 ? 11025 : rate < 33075 ? 22050 : 44100;
    const int32_t f = formatIndex(bits, channels);
    // A limit of 0 means the probe found none, and the rate passes unchanged.
    if (gDevice.lowestRate[f] > 0 && rate < gDevice.lowestRate[f]) rate = gDevice.lowestRate[f];
    if (gDevice.highestRate[f] > 0 && rate > gDevice.highestRate[f]) rate = gDevice.highestRate[f];
    return rate;
}

int32_t acceptedRate(int32_t bits, int32_t channels, int32_t rate)
{
    // Compatibility mode leaves the device's format alone, so there is nothing to ask and the rate
    // counts as accepted.
    if (gDevice.compatibilityMode) return rate;
    if (gDevice.snapRates) rate = rate <= 16536 ? 11025 : rate < 33075 ? 22050 : 44100;
    platform::SAudioFormat taken;
    if (!deviceOutput().setFormat({bits, rate, channels}, taken)) return 0;
    return taken.rate;
}

bool findSupportedFormat(SOutputFormat& format)
{
    if (gOutput.outputRunning) stopOutput(false);
    int32_t bits = 16, channels = 2, rate = 44100;
    // Starts from the best format the probe found, stereo before mono. When none of these three
    // has a rate, the search starts at 16-bit stereo 44100 and works down.
    if (gDevice.highestRate[k16Stereo] > 0) {
        rate = gDevice.highestRate[k16Stereo];
    } else if (gDevice.highestRate[k8Stereo] > 0) {
        bits = 8;
        rate = gDevice.highestRate[k8Stereo];
    } else if (gDevice.highestRate[k16Mono] > 0) {
        channels = 1;
        rate = gDevice.highestRate[k16Mono];
    }
    // Each refusal changes one value, and values only go down, so the loop ends. From 44100 Hz
    // 16-bit stereo the steps are 22050, mono, 11025, 8 bits and 8192, after which it gives up.
    for (;;) {
        const int32_t accepted = acceptedRate(bits, channels, rate);
        if (accepted > 0) {
            format = {bits, accepted, channels == 1 ? 1 : 2};
            return true;
        }
        if (rate > 44100)
            rate = 44100;
        else if (channels > 2)
            channels = 2;
        else if (rate > 22050)
            rate = 22050;
        else if (channels == 2)
            channels = 1;
        else if (bits == 16 && rate <= 11025)
            bits = 8;
        else if (rate > 11025)
            rate = 11025;
        else if (rate > kLowestRate)
            rate = kLowestRate;
        else
            return false;
    }
}

bool setOutputFormat(int32_t bits, int32_t rate, int32_t speakerMode)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    const int32_t channels = speakerMode == 1 ? 1 : 2;
    // Snapping and limiting come before the range check, so a request of 96000 becomes at most
    // 44100 and is not rejected once a device has been opened.
    rate = snapAndLimitRate(rate, bits, channels);
    if ((bits != 8 && bits != 16) || rate < kLowestRate || rate > kHighestRate || speakerMode < 1 || speakerMode > 3)
        return false;
    if (gOutput.formatSet && gOutput.bits == bits && gOutput.rate == rate && gOutput.speakerMode == speakerMode)
        return true;
    // Stereo and surround both fill two channels: only the voices' gains change.
    if (gOutput.outputRunning && gOutput.bits == bits && gOutput.rate == rate && gOutput.channels() == channels) {
        gOutput.speakerMode = speakerMode;
        return true;
    }
    const bool wasRunning = gOutput.outputRunning;
    // The buffers are about to be replaced, so the output must not run meanwhile. If a later step
    // fails, it stays stopped.
    if (wasRunning) stopOutput(true);
    accumulationBuffer().clear();
    gOutput.bits = bits;
    gOutput.rate = rate;
    gOutput.speakerMode = speakerMode;
    gOutput.formatSet = false;
    const SBlockGeometry geometry = blockGeometry(rate, gOutput.bytesPerFrame(), gDevice.blockQueueId >= 0,
        gDevice.compatibilityMode, gDevice.blockQueueBlocks, gDevice.blockQueueBlockFrames);
    gOutput.blockCount = geometry.count;
    gOutput.blockFrames = geometry.frames;
    gOutput.blockBytes = geometry.bytes;
    if (geometry.frames < 1 || !createDeviceBuffers()) return false;
    accumulationBuffer().assign(static_cast<size_t>(geometry.frames) * static_cast<size_t>(gOutput.channels()), 0.0f);
    gOutput.formatSet = true;
    // Worked out after createDeviceBuffers, which may have replaced gOutput.rate with the rate the
    // device really took. The check on geometry.frames above keeps the division from meeting zero.
    gOutput.blocksPerSecond = gOutput.rate / geometry.frames;
    gOutput.blockSeconds = static_cast<float>(geometry.frames) / static_cast<float>(gOutput.rate);
    return wasRunning ? startOutput() : true;
}

bool createDeviceBuffers()
{
    platform::CAudioOutput& out = deviceOutput();
    out.releaseLoopBuffer();
    gDevice.loopBuffer = false;
    const platform::SAudioFormat format{gOutput.bits, gOutput.rate, gOutput.channels()};
    if (!gDevice.compatibilityMode) {
        platform::SAudioFormat taken;
        if (!out.setFormat(format, taken)) {
            closeDevice();
            return false;
        }
        gOutput.rate = taken.rate;
    }
    if (!out.createLoopBuffer(format, gOutput.blockCount, gOutput.blockBytes)) {
        // A refused buffer closes the whole device, so the caller has to open it again before
        // trying another format.
        closeDevice();
        return false;
    }
    gDevice.loopBuffer = true;
    return true;
}

bool startDevice()
{
    if (!gDevice.loopBuffer || (!gDevice.compatibilityMode && !gDevice.primary)) return false;
    // The thread is started before playback, and its failure leaves the device silent.
    if (!startMixerThread()) return false;
    return deviceOutput().play();
}

bool stopDevice()
{
    platform::CAudioOutput& out = deviceOutput();
    out.stop();
    // Let the device settle: it may still be playing its buffer.
    out.sleep(static_cast<int32_t>(1.5f * static_cast<float>(gOutput.blockCount) * gOutput.blockSeconds * 1000.0f));
    return stopMixerThread();
}

int32_t getPlayBlock()
{
    if (!gDevice.loopBuffer || gOutput.blockBytes < 1) return -1;
    const int32_t cursor = deviceOutput().playCursor();
    // The cursor counts bytes, so with blocks of 4096 bytes a cursor of 10000 lies in block 2.
    return cursor < 0 ? -1 : cursor / gOutput.blockBytes;
}

void closeSoundDevice()
{
    CLibraryLockGuard guard;
    stopAllVoices(true);
    stopOutput(false);
    // A thread that stopped its output itself (its device failed) may still
    // be on its way out.
    stopMixerThread();
    closeDevice();
    accumulationBuffer().clear();
    accumulationBuffer().shrink_to_fit();
}

bool selectDeviceByName(const char* name)
{
    if (!name || !*name) return false;
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    // Choosing the device already open does not reopen it, so its voices are not cut off.
    if (gOutput.deviceOpen && ::strcasecmp(gDevice.currentName.c_str(), name) == 0) return applyMuteSwitch();
    closeSoundDevice();
    const bool opened = openDeviceByName(name);
    // Starting the output sets the format and the buffers.
    applyMuteSwitch();
    return opened;
}

bool selectDevice(int32_t index)
{
    enumerateDevices();
    if (index < 0 || index >= static_cast<int32_t>(gDevice.list.size())) return false;
    // The name passed on points into gDevice.list. It stays valid through the close and reopen
    // because enumerateDevices leaves a built list alone.
    return selectDeviceByName(gDevice.list[static_cast<size_t>(index)].name);
}

int32_t currentDeviceIndex()
{
    enumerateDevices();
    if (!gOutput.deviceOpen) return -1;
    for (size_t i = 0; i < gDevice.list.size(); ++i)
        if (gDevice.currentName == gDevice.list[i].name) return static_cast<int32_t>(i);
    return -1;
}

} // namespace MURO
