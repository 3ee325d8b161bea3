// Feeds arbitrary bytes to the weather station database: the input is cut
// into the key file and the entry file (the first two bytes give the key
// file's length), the database opens them, and every key is looked up.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "scratch_folder.h"
#include "station_lookups.h"
#include "support/fuzz_set_up.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    if (size < 2) return 0;
    CScratchFolder inside("station-database");
    std::filesystem::create_directory("metar");
    size_t keyLength = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
    data += 2;
    size -= 2;
    if (keyLength > size) keyLength = size;
    writeFile("metar/wthrkey.bin", data, keyLength);
    writeFile("metar/wthrdb.bin", data + keyLength, size - keyLength);
    lookUpEveryStation();
    return 0;
}
