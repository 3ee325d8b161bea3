/*
 * Loads tracker modules from the music folder and shares them through a linked list, found by name
 * and counted by reference. loadModule searches the list under the cache lock; on a miss it opens
 * the file, lets parseModule fill a fresh SModule and links that in at the head. parseModule reads
 * strictly forward after one seek: the header, then the patterns, then the sample data, whose
 * sizes come from the header. On the way the stored periods become note numbers and the finetunes
 * become rates, which is the form the player works with.
 */
#include "sound/music/mod_module.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "foundation/archives/keg_manager.h"
#include "platform/path.h"
#include "sound/library/error_report.h"

namespace MURO {

namespace {

// The fifth byte of text holds the terminator; only the four characters before it are compared.
struct SSignature {
    char text[5];
    int32_t channels;
};

constexpr SSignature kSignatures[] = {{"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"4CHN", 4}, {"6CHN", 6},
    {"8CHN", 8}, {"CD81", 8}, {"OKTA", 8}, {"16CN", 16}, {"32CN", 32}, {"    ", 4}};

// The entries fall strictly, and modNoteOfPeriod depends on it: its search stops at the first one
// that is not above the period.
constexpr int32_t kAmigaPeriods[60] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906, 856,
    808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240,
    226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113, 107, 101, 95, 90, 85, 80, 75, 71, 67, 63, 60,
    56};

// Indexed by the four finetune bits: 0 is the plain 8363 Hz, 1 to 7 lie above it, and 8 to 15, the
// negative finetunes, lie below it.
constexpr int32_t kMiddleCRates[16] = {8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757, 7985, 7941, 7985, 8046, 8107,
    8169, 8232, 8202};

constexpr int kSampleHeaders = 31;
constexpr int kSampleHeaderBytes = 30;
// A loop this short (bytes) would mean a tone of its own: the module is refused.
constexpr int32_t kShortestLoop = 100;
constexpr auto kCacheWait = std::chrono::milliseconds(10000);

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The cache and its lock, made on first use.
SModule* gModules = nullptr;

std::timed_mutex& cacheMutex()
{
    static std::timed_mutex mutex;
    return mutex;
}

// A count of 0 succeeds without touching the file, so a sample without data does not refuse the
// module.
bool readExactly(FILE* file, void* to, size_t count) { return count == 0 || std::fread(to, 1, count, file) == count; }

// The loop of a header, checked against the sample's bytes: false refuses
// the module.
bool setLoop(SSample& sample, int32_t startWords, int32_t lengthWords, std::string& error)
{
    const int32_t length = lengthWords * 2;
    // A loop length of one word or none is how the format says that the sample does not loop.
    if (length <= 2) return true;
    if (length < kShortestLoop) {
        error = "a sample loop of " + std::to_string(length) + " bytes is too short";
        return false;
    }
    const int32_t start = startWords * 2;
    // A loop that starts past the data loops nothing; one that runs past it
    // ends at its last byte.
    if (start >= sample.frames) return true;
    sample.loopMode = 1;
    sample.loopCount = 1;
    sample.loopStarts[0] = start;
    // The end is the last frame of the loop, not the one after it: start 100 and length 200 in a
    // sample of 250 frames give min(299, 249) = 249.
    sample.loopEnds[0] = std::min(start + length - 1, sample.frames - 1);
    return true;
}

} // namespace

int32_t modChannelsOfSignature(const char signature[4])
{
    for (const SSignature& s : kSignatures)
        if (::strncasecmp(s.text, signature, 4) == 0) return s.channels;
    return 0;
}

// Period 430 passes 453 and stops at 428, index 24, so it gives note 48. Periods above 1712 all
// give 24, the lowest note.
int32_t modNoteOfPeriod(int32_t period)
{
    if (period == 0) return 0;
    for (int32_t i = 0; i < 60; ++i)
        if (kAmigaPeriods[i] <= period) return 24 + i;
    return 0;
}

int32_t modMiddleCRate(int32_t finetune) { return kMiddleCRates[finetune & 15]; }

bool parseModule(FILE* file, long start, SModule& module, std::string& error)
{
    uint8_t header[kModHeaderBytes];
    if (std::fseek(file, start, SEEK_SET) != 0 || !readExactly(file, header, sizeof header)) {
        error = "the file is shorter than a module's header";
        return false;
    }
    char signature[4];
    std::memcpy(signature, header + 1080, 4);
    module.channels = modChannelsOfSignature(signature);
    if (module.channels == 0) {
        error = "unknown signature \"" + std::string(signature, 4) + "\"";
        return false;
    }
    // Each count in kSignatures passes; the test protects the player's array of kModMaxChannels
    // channels should the table grow.
    if (module.channels % 2 != 0 || module.channels > kModMaxChannels) {
        error = "unsupported channel count";
        return false;
    }
    module.songLength = header[950];
    if (module.songLength == 0) {
        error = "the song has no orders";
        return false;
    }
    // A title that fills its 20 bytes has no terminator, so the length is bounded here.
    module.title.assign(reinterpret_cast<const char*>(header), strnlen(reinterpret_cast<const char*>(header), 20));
    char type[64];
    std::snprintf(type, sizeof type, "%u-channel MOD", static_cast<unsigned>(module.channels));
    module.type = type;
    int32_t highest = 0;
    for (int i = 0; i < 128; ++i) {
        module.orders[i] = header[952 + i];
        // All 128 entries count, even those past the song length, because the file stores those
        // patterns too and the sample data starts only after them. A highest entry of 12 means 13
        // patterns.
        highest = std::max<int32_t>(highest, header[952 + i]);
    }
    module.patternCount = std::min(highest + 1, kModMaxPatterns);

    for (int i = 0; i < kSampleHeaders; ++i) {
        const uint8_t* h = header + 20 + i * kSampleHeaderBytes;
        // Stored samples count from 0 but cells name them from 1, with 0 for no instrument, so
        // entry 0 stays unused.
        SModInstrument& instrument = module.instruments[i + 1];
        SSample& sample = instrument.sample;
        sample.bits = 8;
        // Lengths are in words of two bytes, and a frame is one byte, so a sample has at most
        // 131070 frames.
        sample.frames = be16(h + 22) * 2;
        sample.bytes = sample.frames;
        sample.framesLoaded = sample.frames;
        sample.isSigned = 1;
        instrument.middleC = modMiddleCRate(h[24]);
        sample.rate = instrument.middleC;
        instrument.volume = std::min<int32_t>(h[25], 64);
        std::snprintf(sample.name, sizeof sample.name, "%.22s", reinterpret_cast<const char*>(h));
        if (!setLoop(sample, be16(h + 26), be16(h + 28), error)) return false;
        // The last sample with a length wins, so empty ones before it still count: lengths in
        // samples 1, 2 and 5 give 5.
        if (sample.frames > 0) module.sampleCount = i + 1;
    }
    if (module.sampleCount == 0) {
        error = "the module has no samples";
        return false;
    }

    // Patterns: 64 rows of one 4-byte cell a channel.
    const size_t rowBytes = static_cast<size_t>(module.channels) * 4;
    module.patterns.resize(static_cast<size_t>(module.patternCount) * kModRows * static_cast<size_t>(module.channels));
    std::vector<uint8_t> pattern(rowBytes * kModRows);
    for (int32_t p = 0; p < module.patternCount; ++p) {
        if (!readExactly(file, pattern.data(), pattern.size())) {
            error = "the file ends inside pattern " + std::to_string(p);
            return false;
        }
        for (int32_t row = 0; row < kModRows; ++row)
            for (int32_t channel = 0; channel < module.channels; ++channel) {
                const uint8_t* c = pattern.data() + static_cast<size_t>(row) * rowBytes + static_cast<size_t>(channel) * 4;
                SModCell& cell = module.cell(p, row, channel);
                // The period has 12 bits, and the instrument number is split over the high halves
                // of bytes 0 and 2. The bytes 01 AC 1C 20 give period 428, so note 48, instrument
                // 1, effect C and parameter 32.
                cell.note = static_cast<uint8_t>(modNoteOfPeriod((c[0] & 0x0F) << 8 | c[1]));
                cell.instrument = static_cast<uint8_t>((c[0] & 0xF0) | c[2] >> 4);
                cell.effect = static_cast<uint8_t>(c[2] & 0x0F);
                cell.parameter = c[3];
            }
    }

    for (int32_t i = 1; i <= kSampleHeaders; ++i) {
        SModInstrument& instrument = module.instruments[i];
        SSample& sample = instrument.sample;
        instrument.data.resize(static_cast<size_t>(sample.frames));
        if (!readExactly(file, instrument.data.data(), instrument.data.size())) {
            error = "the file ends inside the data of sample " + std::to_string(i);
            return false;
        }
        // This points into the instrument's own vector, so the vector must not be resized, nor the
        // module copied, while a voice plays from it.
        sample.data = instrument.data.empty() ? nullptr : instrument.data.data();
    }
    return true;
}

// Takes no lock and adds no reference; loadModule calls it with the lock already held.
SModule* findCachedModule(const char* name)
{
    for (SModule* m = gModules; m; m = m->next)
        if (::strcasecmp(m->name.c_str(), name) == 0) return m;
    return nullptr;
}

SModule* loadModule(const char* name)
{
    if (!name || !*name) return nullptr;
    // The lock is held through the whole load, so two threads asking for the same name cannot both
    // read and link it.
    std::unique_lock<std::timed_mutex> lock(cacheMutex(), kCacheWait);
    if (!lock.owns_lock()) {
        reportSoundErrorOnce(name, "the module cache stayed busy");
        return nullptr;
    }
    if (SModule* cached = findCachedModule(name)) {
        ++cached->references;
        return cached;
    }
    // Names come from situations and add-ons: they stay inside the data folder.
    if (!platform::isConfinedName(name)) {
        reportSoundErrorOnce(name, "the name leaves the data folder");
        return nullptr;
    }
    FILE* file = kegOpenDirect("music", name, "rb");
    if (!file) {
        reportSoundErrorOnce(name, "the module cannot be opened");
        return nullptr;
    }
    // The current position is the module's start, which need not be 0 when the file is an archive
    // member.
    const long start = std::ftell(file);
    auto module = std::make_unique<SModule>();
    std::string error;
    const bool parsed = start >= 0 && parseModule(file, start, *module, error);
    std::fclose(file);
    if (!parsed) {
        // Each refusal in parseModule sets a text, so an empty one means that ftell failed.
        reportSoundErrorOnce(name, error.empty() ? "the module cannot be read" : error);
        return nullptr;
    }
    module->name = std::string(name).substr(0, 259);
    module->references = 1;
    module->next = gModules;
    gModules = module.get();
    return module.release();
}

void releaseModule(SModule* module)
{
    if (!module) return;
    std::lock_guard<std::timed_mutex> lock(cacheMutex());
    if (--module->references > 0) return;
    // Walking the links instead of the modules lets the head be unlinked like any other entry.
    for (SModule** link = &gModules; *link; link = &(*link)->next)
        if (*link == module) {
            *link = module->next;
            break;
        }
    delete module;
}

// Reference counts are ignored here, so no song may still use its module afterwards.
void freeAllModules()
{
    std::lock_guard<std::timed_mutex> lock(cacheMutex());
    while (SModule* module = gModules) {
        gModules = module->next;
        delete module;
    }
}

} // namespace MURO
