#pragma once
// Tracker modules made byte by byte for the MOD player's tests, benchmark
// and fuzz seeds: a signature, an order list, cells set one by one and up to
// 31 samples (data, finetune, volume and loop in the header's words).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sound_test {

struct SModSampleSpec {
    std::vector<int8_t> data;
    int32_t finetune = 0;
    int32_t volume = 64;
    int32_t loopStartWords = 0;
    int32_t loopLengthWords = 1;
    // Words the header gives; -1: the data's.
    int32_t lengthWords = -1;
};

class CModBuilder {
public:
    explicit CModBuilder(int32_t channels = 4, std::string signature = "M.K.")
        : channels_(channels), signature_(std::move(signature))
    {
        orders.assign(128, 0);
    }

    int32_t songLength = 1;
    std::vector<uint8_t> orders;
    std::array<SModSampleSpec, 31> samples;
    std::string title = "tiny";

    // A cell with an Amiga period (0: none).
    void setCell(int32_t pattern, int32_t row, int32_t channel, int32_t period, int32_t instrument, int32_t effect,
        int32_t parameter)
    {
        const size_t needed = static_cast<size_t>(pattern + 1) * 64 * static_cast<size_t>(channels_);
        if (cells_.size() < needed) cells_.resize(needed, {0, 0, 0, 0});
        std::array<uint8_t, 4>& c = cells_[(static_cast<size_t>(pattern) * 64 + static_cast<size_t>(row)) *
                                               static_cast<size_t>(channels_) +
                                           static_cast<size_t>(channel)];
        c[0] = static_cast<uint8_t>((instrument & 0xF0) | ((period >> 8) & 0x0F));
        c[1] = static_cast<uint8_t>(period & 0xFF);
        c[2] = static_cast<uint8_t>(((instrument & 0x0F) << 4) | (effect & 0x0F));
        c[3] = static_cast<uint8_t>(parameter);
    }

    // The file; patterns up to the highest order entry.
    std::string bytes() const
    {
        std::string out(1084, '\0');
        for (size_t i = 0; i < title.size() && i < 20; ++i) out[i] = title[i];
        for (int i = 0; i < 31; ++i) {
            const SModSampleSpec& s = samples[static_cast<size_t>(i)];
            const size_t at = 20 + static_cast<size_t>(i) * 30;
            const int32_t words = s.lengthWords >= 0 ? s.lengthWords : static_cast<int32_t>(s.data.size() / 2);
            putBe16(out, at + 22, words);
            out[at + 24] = static_cast<char>(s.finetune);
            out[at + 25] = static_cast<char>(s.volume);
            putBe16(out, at + 26, s.loopStartWords);
            putBe16(out, at + 28, s.loopLengthWords);
        }
        out[950] = static_cast<char>(songLength);
        out[951] = 127;
        int32_t highest = 0;
        for (size_t i = 0; i < 128; ++i) {
            out[952 + i] = static_cast<char>(orders[i]);
            highest = std::max<int32_t>(highest, orders[i]);
        }
        for (size_t i = 0; i < 4; ++i) out[1080 + i] = signature_[i];
        const size_t patternCells = static_cast<size_t>(highest + 1) * 64 * static_cast<size_t>(channels_);
        for (size_t i = 0; i < patternCells; ++i) {
            const std::array<uint8_t, 4> c = i < cells_.size() ? cells_[i] : std::array<uint8_t, 4>{0, 0, 0, 0};
            out.append(reinterpret_cast<const char*>(c.data()), 4);
        }
        for (const SModSampleSpec& s : samples) out.append(reinterpret_cast<const char*>(s.data.data()), s.data.size());
        return out;
    }

private:
    static void putBe16(std::string& out, size_t at, int32_t value)
    {
        out[at] = static_cast<char>((value >> 8) & 0xFF);
        out[at + 1] = static_cast<char>(value & 0xFF);
    }

    int32_t channels_;
    std::string signature_;
    std::vector<std::array<uint8_t, 4>> cells_;
};

// The 2000-byte square wave of the peer check: 16 bytes +40, 16 bytes -40,
// its first two bytes 0.
inline std::vector<int8_t> squareWave(size_t bytes = 2000)
{
    std::vector<int8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = (i / 16) % 2 == 0 ? 40 : -40;
    data[0] = data[1] = 0;
    return data;
}

// tiny.mod: "M.K.", one order; channel 0 plays period 428 with instrument 1
// at rows 0, 16 and 48; channel 1 has F03 at row 32.
inline std::string tinyModule()
{
    CModBuilder mod;
    mod.samples[0].data = squareWave();
    for (int32_t row : {0, 16, 48}) mod.setCell(0, row, 0, 428, 1, 0, 0);
    mod.setCell(0, 32, 1, 0, 0, 0xF, 3);
    return mod.bytes();
}

} // namespace sound_test
