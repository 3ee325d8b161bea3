// A weather radar from arbitrary bytes. The first 67 bytes choose what the
// radar meets: its display size (up to 64 x 48), the cloud layers and
// present-weather words of the one observation in the program's weather,
// eight 'setd' messages and twelve presses of its controls. The rest is read
// as the radar's object from a vehicle stream and from a situation stream,
// in text and in binary form. The radar then warms up on an aircraft inside
// that weather, runs 20 updates and is copied to 16- and 32-bit frames.
// Nothing may crash, hang, leak or write outside a buffer. The warm-up draws
// one whole sweep, a sample for every point of the display: the display is
// kept small (no code of the radar depends on its size beyond zero), and the
// program's systems and radios are installed once for the process rather
// than at every input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "avionics/radar/weather_radar.h"
#include "avionics/radio/avionics_install.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/event_message.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_observation.h"
#include "support/fuzz_set_up.h"
#include "support/mapped_frame.h"
#include "systems/network/systems_install.h"

namespace {

constexpr size_t kRadarHeader = 67;

// The header's bytes, read in order; zeros past the end of a short input.
class Header {
public:
    Header(const uint8_t* data, size_t size) : mData(data), mSize(std::min(size, kRadarHeader)) {}
    uint8_t byte() { return mAt < mSize ? mData[mAt++] : (++mAt, 0); }
    int32_t word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
        return static_cast<int32_t>(value);
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

void readRadar(CWeatherRadar& radar, const std::string& bytes, STag kind, int32_t mode)
{
    try {
        sim_test::readObject(radar, bytes, kind, mode);
    } catch (const VRK_BasicException&) {
    }
}

void pressRadarControl(CWeatherRadar& radar, uint8_t control)
{
    switch (control % 14) {
    case 0: radar.ModeUp(); break;
    case 1: radar.ModeDown(); break;
    case 2: radar.RangeUp(); break;
    case 3: radar.RangeDown(); break;
    case 4: radar.TiltUp(); break;
    case 5: radar.TiltDown(); break;
    case 6: radar.TrackLeft(); break;
    case 7: radar.TrackRight(); break;
    case 8: radar.ToggleAlert(); break;
    case 9: radar.ToggleMap(); break;
    case 10: radar.ToggleNavMap(); break;
    case 11: radar.ToggleProfile(); break;
    case 12: radar.BrightnessUp(); break;
    default: radar.BrightnessDown(); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] {
        installSystems();
        installAvionics();
    });
    Header header(data, size);
    const int32_t width = header.byte() * 64 / 255;
    const int32_t height = header.byte() * 48 / 255;

    CWeather weather;
    CWeather* const published = gWeather;
    gWeather = &weather;
    const SPosition here(135000.0, 440000.0, 4500.0);
    auto* observation = new CWeatherObservation;
    std::strcpy(observation->status.stationId, "KAAA");
    const int32_t layers = header.byte() % 5;
    for (int32_t i = 0; i < 4; ++i) {
        const float base = static_cast<float>(header.byte() * 100);
        if (i < layers) observation->status.AddCloudLayer(5, base, 2000.0f, -1);
    }
    for (int32_t i = 0; i < 2; ++i) {
        observation->status.presentWeather[observation->status.presentWeatherCount++] =
            static_cast<uint32_t>(header.word());
    }
    observation->position = here;
    observation->hasPosition = true;
    weather.observations.add(observation);

    static constexpr int32_t kData[] = {'rnge', 'rng.', 'tilt', 'tlt.', 'gain', 'gai.', 'mode', 'mod+'};
    struct SMessage {
        int32_t datum;
        int32_t value;
    } messages[8];
    for (SMessage& m : messages) m = {kData[header.byte() % 8], header.word()};
    uint8_t controls[12];
    for (uint8_t& c : controls) c = header.byte();

    const std::string bytes = size > kRadarHeader
                                  ? std::string(reinterpret_cast<const char*>(data) + kRadarHeader, size - kRadarHeader)
                                  : std::string();
    for (int32_t mode : sim_test::kModes) {
        const auto aircraft = std::make_unique<CVehicle>();
        aircraft->SetPosition(here);
        auto radar = std::make_unique<CWeatherRadar>();
        radar->SetRandomSeed(1);
        readRadar(*radar, bytes, 'sveh', mode);
        readRadar(*radar, bytes, 'levl', mode);
        radar->SetOwner(aircraft.get());
        radar->SetCircuitState(1);
        radar->SetDisplaySize(width, height);
        for (const SMessage& m : messages) {
            EventMessage message;
            message.SetUser(EventMessage::HARDWARE, HW::OTHER);
            message.SetUser(EventMessage::DATATAG, m.datum);
            if (m.datum == 'rng.' || m.datum == 'tlt.' || m.datum == 'gai.') {
                message.SetReal(m.value / 65536.0);
            } else {
                message.SetInt(m.value);
            }
            radar->ReceiveMessage('setd', 'wrdr', &message);
            radar->ReceiveMessage('getd', 'wrdr', &message);
        }
        radar->Update(70.0);
        for (uint8_t control : controls) pressRadarControl(*radar, control);
        for (int i = 0; i < 20; ++i) radar->Update(1.0 / 30.0);
        for (int32_t bits : {16, 32}) {
            test_support::MappedFrame frame(64, 48, bits);
            radar->Blit(-7, 5);
            radar->Blit(30, 30);
        }
    }
    gWeather = published;
    return 0;
}
