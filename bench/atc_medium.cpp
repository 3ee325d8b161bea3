// The radio medium's frame: 500 listeners on 5 frequencies and 40 messages
// staying on the air, 8 a frequency, every one out of every listener's
// range, so that each listener's frequency test measures the distance to
// all 8 of its frequency. A frame moves each listener and asks whether its
// frequency is clear, then advances the messages by 1/30 s. The baseline is
// the distance measurements the frame cannot avoid (500 x 8); the frame
// should cost at most three baselines: no search of listeners by number, no
// allocation, and no log file while the log is off.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "atc/radio_transmission_list.h"
#include "avionics/radio/radio_transmission.h"
#include "shell/startup/settings.h"
#include "support/temp_folder.h"

namespace {

constexpr int kListeners = 500;
constexpr int kFrequencies = 5;
constexpr int kPerFrequency = 8;
constexpr float kFrequency[kFrequencies] = {118.3f, 119.1f, 121.9f, 124.35f, 126.7f};
const SPosition kOrigin(135000.0, 440000.0, 3000.0);

// A wave of 1000 samples at 1 Hz: each name in a message's waves keeps it on
// the air for 1000 s.
std::string longWave()
{
    std::string wave = "RIFF";
    auto word = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) wave.push_back(static_cast<char>(value >> (8 * i)));
    };
    word(36 + 1000, 4);
    wave += "WAVEfmt ";
    word(16, 4);
    word(1, 2);
    word(1, 2);
    word(1, 4);
    word(1, 4);
    word(1, 2);
    word(8, 2);
    wave += "data";
    word(1000, 4);
    wave.append(1000, '\x80');
    return wave;
}

std::vector<SPosition> listenerPlaces()
{
    std::vector<SPosition> places;
    for (int i = 0; i < kListeners; ++i) {
        SPosition at;
        at.SetFromRangeBearing(kOrigin, 1000.0 + 120.0 * i, 0.0125 * i);
        places.push_back(at);
    }
    return places;
}

// 300 nautical miles out, around the compass.
std::vector<SPosition> transmitterPlaces()
{
    std::vector<SPosition> places;
    for (int i = 0; i < kFrequencies * kPerFrequency; ++i) {
        SPosition at;
        at.SetFromRangeBearing(kOrigin, 300.0 * 6076.0, 0.157 * i);
        places.push_back(at);
    }
    return places;
}

void BM_atc_medium_baseline(benchmark::State& state)
{
    const std::vector<SPosition> listeners = listenerPlaces();
    const std::vector<SPosition> transmitters = transmitterPlaces();
    for (auto _ : state) {
        for (int i = 0; i < kListeners; ++i) {
            const int band = i % kFrequencies;
            for (int k = 0; k < kPerFrequency; ++k)
                benchmark::DoNotOptimize(listeners[static_cast<size_t>(i)].DistanceTo(
                    transmitters[static_cast<size_t>(band * kPerFrequency + k)]));
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_atc_medium_baseline)->Unit(benchmark::kMicrosecond);

void BM_atc_medium_frame(benchmark::State& state)
{
    const test_support::TempFolder folder;
    folder.write("sound/long.wav", longWave());
    const test_support::CurrentFolder inside(folder.path());
    const int32_t log = useATCLog;
    useATCLog = 0;

    const std::vector<SPosition> places = listenerPlaces();
    const std::vector<SPosition> transmitters = transmitterPlaces();
    CRadioTransmissionList space;
    std::vector<CRadioTransmissionQueue> queues(kListeners);
    std::vector<int32_t> numbers;
    std::vector<int> owners(kListeners);
    for (int i = 0; i < kListeners; ++i)
        numbers.push_back(space.TuneListener("N123AB", &owners[static_cast<size_t>(i)], kFrequency[i % kFrequencies],
            places[static_cast<size_t>(i)], queues[static_cast<size_t>(i)]));
    for (int band = 0; band < kFrequencies; ++band) {
        for (int k = 0; k < kPerFrequency; ++k) {
            CRadioTransmission call;
            call.frequency = kFrequency[band];
            call.sender = 1;
            call.senderName = "OAK";
            call.receiverListener = numbers[static_cast<size_t>(band)];
            call.llPos = transmitters[static_cast<size_t>(band * kPerFrequency + k)];
            call.text = "CLEARED TO LAND";
            for (int n = 0; n < 1000; ++n) call.waves += "long.wav ";
            space.Transmit(call);
        }
    }
    int64_t clear = 0;
    for (auto _ : state) {
        for (int i = 0; i < kListeners; ++i) {
            const SPosition& at = places[static_cast<size_t>(i)];
            space.MoveListener(numbers[static_cast<size_t>(i)], at);
            clear += space.IsFrequencyClear(kFrequency[i % kFrequencies], at) ? 1 : 0;
        }
        space.Update(1.0f / 30.0f);
    }
    benchmark::DoNotOptimize(clear);
    if (space.GetTransmissionCount() != kFrequencies * kPerFrequency) state.SkipWithError("a message left the air");
    useATCLog = log;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_atc_medium_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
