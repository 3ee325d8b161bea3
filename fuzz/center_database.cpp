// Feeds arbitrary bytes to the centre database as its three shapefiles over
// a fixed quad-tree index: byte 0-1 and 2-3 (little-endian) are the lengths
// of centerdb.shx and centerdb.shp, the rest after them is centerdb.dbf.
// The index's one leaf over (110 W, 30 N)-(70 W, 50 N) lists records 1 and
// 2; lookups on a grid over it load the records. The only failure the
// database may report is the engine's exception, and a radio's lookup
// raises nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "atc/centers/center_database.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/position.h"
#include "foundation/text/vrk_str.h"
#include "scratch_folder.h"
#include "support/fuzz_set_up.h"

namespace {

// The index as its binary tagged stream: tag lines NUL-ended, numbers
// little-endian.
std::string centerIndexBytes()
{
    std::string bytes;
    auto tag = [&](const char* name) {
        bytes += std::string("<") + name + ">";
        bytes.push_back('\0');
    };
    auto i32 = [&](int32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
    };
    auto f64 = [&](double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    };
    tag("bgno");
    tag("root");
    tag("bgno");
    tag("regn");
    for (double v : {-110.0, 30.0, -70.0, 50.0}) f64(v);
    tag("leaf");
    tag("nodn");
    i32(1);
    tag("rndx");
    i32(2);
    for (int32_t r : {1, 2}) i32(r);
    tag("endo");
    tag("endo");
    return bytes;
}

void writePart(const char* name, const uint8_t* data, size_t size)
{
    writeFile(std::string("database/") + name, data, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    if (size < 4) return 0;
    CScratchFolder scratch("centerdb");
    std::filesystem::create_directories("database");
    static const std::string index = centerIndexBytes();
    writeFile("database/centerdb.qti", reinterpret_cast<const uint8_t*>(index.data()), index.size());

    size_t shxLength = static_cast<size_t>(data[0] | data[1] << 8);
    size_t shpLength = static_cast<size_t>(data[2] | data[3] << 8);
    const uint8_t* rest = data + 4;
    size_t left = size - 4;
    shxLength = shxLength < left ? shxLength : left;
    writePart("centerdb.shx", rest, shxLength);
    rest += shxLength;
    left -= shxLength;
    shpLength = shpLength < left ? shpLength : left;
    writePart("centerdb.shp", rest, shpLength);
    writePart("centerdb.dbf", rest + shpLength, left - shpLength);

    resetCenterDatabase();
    for (double latitude = 31.0; latitude < 50.0; latitude += 4.5) {
        for (double longitude = -109.0; longitude < -70.0; longitude += 6.5) {
            float frequency = 0.0f;
            VRKStr name;
            try {
                centerDatabase().Find(latitude, longitude, frequency, name);
            } catch (const VRK_BasicException&) {
                // A broken file is refused with the engine's exception.
            }
            if (name.getLength() > 20) std::abort();
        }
    }
    // The radios' lookup reports a fault once and answers false.
    resetCenterDatabase();
    float frequency = 0.0f;
    VRKStr name;
    const bool found = FindCenterFrequency(SPosition(35.0 * 3600.0, (360.0 - 95.0) * 3600.0, 0.0), frequency, name);
    if (!found && (frequency != 0.0f || name.getLength() != 0)) std::abort();
    resetCenterDatabase();
    return 0;
}
