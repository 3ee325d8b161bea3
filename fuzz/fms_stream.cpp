// An FMS control-display unit from arbitrary bytes. The first 16 bytes
// choose its display size (up to 300 x 200) and twelve key presses (function
// keys, line-select keys, letters and digits); the rest is read as the
// unit's object from a vehicle stream and from a situation stream, in text
// and in binary form. The unit then runs four updates of 2.5 s on an
// aircraft (the ten seconds that take it through its self-test) and is
// copied to 16- and 32-bit frames. Nothing may crash, hang, leak or write
// outside a buffer. The program's systems and radios are installed once for
// the process: installing them, and taking them back, at every input cost
// half the run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "avionics/fms/fms_unit.h"
#include "avionics/radio/avionics_install.h"
#include "foundation/errors/vrk_exception.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle.h"
#include "support/fuzz_set_up.h"
#include "support/mapped_frame.h"
#include "systems/network/systems_install.h"

namespace {

constexpr size_t kFmsHeader = 16;

void readUnit(CFMSys& unit, const std::string& bytes, STag kind, int32_t mode)
{
    try {
        sim_test::readObject(unit, bytes, kind, mode);
    } catch (const VRK_BasicException&) {
    }
}

void pressFmsKey(CFMSys& unit, uint8_t key)
{
    const int32_t index = key & 0x3F;
    switch (key >> 6) {
    case 0: unit.PressFunctionKey(index % 17); break;
    case 1: unit.PressLineSelectKey(index % 10); break;
    case 2: unit.EnterLetter(index % 26); break;
    default: unit.EnterDigit(index % 10); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] {
        installSystems();
        installAvionics();
    });
    uint8_t header[kFmsHeader] = {};
    for (size_t i = 0; i < kFmsHeader && i < size; ++i) header[i] = data[i];
    const int32_t width = header[0] * 300 / 255;
    const int32_t height = header[1] * 200 / 255;
    const std::string bytes = size > kFmsHeader
                                  ? std::string(reinterpret_cast<const char*>(data) + kFmsHeader, size - kFmsHeader)
                                  : std::string();
    for (int32_t mode : sim_test::kModes) {
        const auto aircraft = std::make_unique<CVehicle>();
        aircraft->SetPosition(SPosition(135000.0, 440000.0, 4500.0));
        auto unit = std::make_unique<CFMSys>();
        readUnit(*unit, bytes, 'sveh', mode);
        readUnit(*unit, bytes, 'levl', mode);
        unit->SetOwner(aircraft.get());
        unit->SetCircuitState(1);
        unit->SetDisplaySize(width, height);
        for (size_t i = 2; i < kFmsHeader; ++i) {
            pressFmsKey(*unit, header[i]);
            unit->Update(1.0 / 16.0);
        }
        for (int i = 0; i < 4; ++i) unit->Update(2.5);
        unit->DrawCharacterTest();
        unit->DrawGridTest();
        for (int32_t bits : {16, 32}) {
            test_support::MappedFrame frame(64, 48, bits);
            unit->Blit(-7, 5);
            unit->Blit(30, 30);
        }
    }
    return 0;
}
