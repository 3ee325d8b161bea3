// Feeds arbitrary bytes to the METAR decoder, line by line and as one text,
// and turns every decoded report into a weather status.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sky/weather/metar_report.h"

namespace {

void decodeAndConvert(const std::string& text)
{
    SMetarReport report;
    if (decodeMetar(text.c_str(), report) != kMetarDecoded) return;
    CWeatherStatus status;
    status.FromDecodedReport(report);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    decodeAndConvert(input);
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        decodeAndConvert(input.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
