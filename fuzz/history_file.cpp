// Feeds arbitrary bytes to the user's airplane as its history file (in a
// scratch AIRCRAFT folder), with engine-time instruments that answer. What
// loads is saved again and read back. Reading may refuse the file with the
// engine's exception; nothing may overrun, crash or loop, no other file may
// be opened, and the hours saved must read back as they were.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "sim/airplane/airplane.h"
#include "sim/engine_time_fake.h"
#include "sim/sim_stream.h"
#include "support/fuzz_set_up.h"

namespace {

struct SHistoryScratch {
    std::string folder;
    SHistoryScratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zav-fuzz-history-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder + "/AIRCRAFT");
    }
};

std::unique_ptr<CAirplane> userAirplane()
{
    auto airplane = std::make_unique<CAirplane>();
    sim_test::readObject(*airplane,
        "<bgno>\n" + vehicle_test::EngineTimeInstruments::EngineItem() + "<acid>\nN5512X\n<endo>\n", kVehicleStream);
    airplane->SetGestalt(kGestaltUserVehicle);
    return airplane;
}

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    static SHistoryScratch scratch;
    static vehicle_test::EngineTimeInstruments instruments;
    if (size > 1 << 16) return 0;
    std::ofstream(scratch.folder + "/AIRCRAFT/N5512X.HST", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.folder);
    try {
        auto airplane = userAirplane();
        airplane->LoadHistory();
        airplane->SaveHistory();
        auto next = userAirplane();
        next->LoadHistory();
        // Text numbers carry what a double holds only so far: compare what
        // the saved file says, read twice.
        const double savedHobbs = next->GetHobbsTime();
        const double savedTach = next->GetTachTime();
        next->SaveHistory();
        auto third = userAirplane();
        third->LoadHistory();
        if (!same(third->GetHobbsTime(), savedHobbs) || !same(third->GetTachTime(), savedTach)) std::abort();
    } catch (const VRK_BasicException&) {
    }
    // Only the history file is there: nothing else was opened for writing.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.folder))
        if (entry.path().filename() != "AIRCRAFT") std::abort();
    std::filesystem::current_path(previous);
    return 0;
}
