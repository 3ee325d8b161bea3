// An FMS control-display unit from arbitrary bytes. The first 16 bytes
// choose its display size (up to 300 x 200) and twelve key presses (function
// keys, line-select keys, letters and digits); the rest is read as the
// unit's object from a vehicle stream and from a situation stream, in text
// and in binary form. The unit then runs 20 updates on an aircraft and is
// copied to 16- and 32-bit frames. Nothing may crash, hang, leak or write
// outside a buffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "avionics/avionics_fixture.h"
#include "avionics/fms/fms_unit.h"
#include "foundation/errors/vrk_exception.h"
#include "support/fuzz_set_up.h"
#include "support/mapped_frame.h"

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
    test_support::fuzzSetUp([] {});
    uint8_t header[kFmsHeader] = {};
    for (size_t i = 0; i < kFmsHeader && i < size; ++i) header[i] = data[i];
    const int32_t width = header[0] * 300 / 255;
    const int32_t height = header[1] * 200 / 255;
    const std::string bytes = size > kFmsHeader
                                  ? std::string(reinterpret_cast<const char*>(data) + kFmsHeader, size - kFmsHeader)
                                  : std::string();
    for (int32_t mode : sim_test::kModes) {
        avionics_test::AvionicsVehicle aircraft;
        aircraft.vehicle->SetPosition(SPosition(135000.0, 440000.0, 4500.0));
        auto unit = std::make_unique<CFMSys>();
        readUnit(*unit, bytes, 'sveh', mode);
        readUnit(*unit, bytes, 'levl', mode);
        unit->SetOwner(aircraft.vehicle.get());
        unit->SetCircuitState(1);
        unit->SetDisplaySize(width, height);
        for (size_t i = 2; i < kFmsHeader; ++i) {
            pressFmsKey(*unit, header[i]);
            unit->Update(1.0 / 16.0);
        }
        for (int i = 0; i < 20; ++i) unit->Update(0.5);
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
