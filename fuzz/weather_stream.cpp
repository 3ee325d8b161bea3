// Feeds arbitrary bytes, as a 'wthr' stream in either form, to the global
// weather's reader (observations with their statuses and runway visual
// ranges, the default status), with one object's weather data attached, and
// writes the weather back.
#include <cstddef>
#include <cstdint>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    CWeather weather;
    gWeather = &weather;
    {
        CObjectWeatherData here(SPosition(37.6 * 3600.0, -122.3 * 3600.0, 100.0));
        CMemoryStream stream(input.bytes.get(), input.size, 'wthr', false, input.mode);
        try {
            weather.ReadObject(stream, true);
        } catch (const VRK_WinException&) {
            // A corrupt stream is reported, not read past.
        }
        // The observations read reach the object's weather.
        weather.ReattachAll();
        here.UpdatePosition(here.position);
        here.GetLocalWeatherStatus(here.position);
        here.GetWind(here.position);
        here.GetTemperatureF(here.position);
        CMemoryStream out(1 << 16, 'wthr', true, input.mode);
        weather.WriteObject(out);
        CMemoryStream situation(1 << 16, 'levl', true, input.mode);
        weather.WriteObject(situation);
    }
    gWeather = nullptr;
    return 0;
}
