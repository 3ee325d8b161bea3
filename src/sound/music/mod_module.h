#pragma once
// Tracker modules in the Amiga MOD layout (31 samples, 4 to 32 channels,
// 64-row patterns), loaded from the folder "music" and kept in a cache that
// every MOD voice playing a module shares. Big-endian file layout:
//   0..19      title
//   20..949    31 sample headers of 30 bytes: name (22), length in words,
//              finetune (low 4 bits), volume (0..64), loop start and loop
//              length in words
//   950        song length (orders, not 0); 951 ignored
//   952..1079  order table (pattern numbers)
//   1080..1083 signature (the channel count)
//   then the patterns (patterns x channels x 64 cells of 4 bytes) and the
//   sample data (signed 8-bit, in sample order).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sound/library/sample_cache.h"

namespace MURO {

inline constexpr int kModRows = 64;
inline constexpr int kModMaxChannels = 32;
inline constexpr int kModMaxPatterns = 128;
inline constexpr int kModInstruments = 64;
inline constexpr int kModHeaderBytes = 1084;

// One stored pattern cell; note 0 means none.
struct SModCell {
    uint8_t note = 0;
    uint8_t instrument = 0;
    uint8_t effect = 0;
    uint8_t parameter = 0;
};

struct SModInstrument {
    // 8-bit frames, data pointing into the module's own memory.
    SSample sample;
    int32_t volume = 0;
    // Hz of the note middle C, from the finetune.
    int32_t middleC = 8363;
    std::vector<int8_t> data;
};

struct SModule {
    std::string name;   // the cache key
    std::string title;  // at most 31 characters
    std::string type;   // "%u-channel MOD"
    int32_t channels = 0;
    int32_t songLength = 0;
    int32_t patternCount = 0;
    uint8_t orders[256] = {};
    int32_t initialTicksPerRow = 6;
    double initialSecondsPerTick = 0.02;
    // Index of the last sample with a length (instruments 1 to sampleCount).
    int32_t sampleCount = 0;
    SModInstrument instruments[kModInstruments];
    // patternCount x 64 rows x channels.
    std::vector<SModCell> patterns;
    int32_t references = 0;
    SModule* next = nullptr;

    const SModCell& cell(int32_t pattern, int32_t row, int32_t channel) const
    {
        return patterns[(static_cast<size_t>(pattern) * kModRows + static_cast<size_t>(row)) *
                            static_cast<size_t>(channels) + static_cast<size_t>(channel)];
    }
    SModCell& cell(int32_t pattern, int32_t row, int32_t channel)
    {
        return const_cast<SModCell&>(static_cast<const SModule*>(this)->cell(pattern, row, channel));
    }
};

// The channel count a signature names (without regard to case), 0 for none.
int32_t modChannelsOfSignature(const char signature[4]);
// The note of an Amiga period: 24 + the index of the first table entry not
// above it; 0 for period 0 or one below every entry.
int32_t modNoteOfPeriod(int32_t period);
// Hz of middle C for a finetune (its low 4 bits).
int32_t modMiddleCRate(int32_t finetune);

// Parses a module from an open file whose member starts at start; false
// with the reason in error when it is not a module this player takes.
bool parseModule(FILE* file, long start, SModule& module, std::string& error);

// The named module from the cache, or loaded from "music" and cached; null
// when it cannot be loaded (the reason goes to the error stream once for
// every name).
SModule* loadModule(const char* name);
// Lowers the module's reference count; at 0 it leaves the cache.
void releaseModule(SModule* module);
// Releases every cached module (shut-down).
void freeAllModules();
// The cached module of a name, without a new reference (tests).
SModule* findCachedModule(const char* name);

} // namespace MURO
