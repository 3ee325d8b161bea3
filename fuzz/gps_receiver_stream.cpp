// KLN 89 receivers from arbitrary bytes: the input is read as a vehicle
// file's receiver and then as a situation's (with the airport page's block
// and its remarks), in text and in binary form; what the situation gave is
// written and read again by a second receiver; the receiver is started in
// an aircraft flying a three-waypoint plan, takes 30 button codes from the
// input's last bytes with an update after each, and is drawn at both
// scales into a mapped frame. Reading may refuse the input with an engine
// exception; nothing may crash, overrun or leave the receiver without its
// pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "gps/flight_plan_fake.h"
#include "gps/pages/gps_page_apt.h"
#include "gps/radio/kln89_radio.h"
#include "sim/vehicle/vehicle.h"
#include "support/fuzz_set_up.h"
#include "support/mapped_frame.h"
#include "support/temp_folder.h"

namespace {

void readReceiverAs(CKLN89GPSRadio& receiver, std::string bytes, STag kind, int32_t mode)
{
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), kind, false, mode);
    try {
        receiver.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
    }
}

// The tracks of a leg read the magnetic model: a dipole of the target's own
// in a scratch folder, the current one for the run.
const char* const kDipoleModel = "    2020.0            DIPOLE\n"
                                 "  1  0  -29404.5       0.0        0.0        0.0\n"
                                 "  1  1   -1450.7    4652.9        0.0        0.0\n"
                                 "999999999999999999999999999999999999999999999999\n";

// The situation as the receiver writes it, read by a second one: the
// remarks it kept go out and come back, three lines at most each.
void writeAndReadAgain(CKLN89GPSRadio& receiver, int32_t mode, size_t inputSize)
{
    // Room for all the input held and the receiver's own items.
    const auto size = static_cast<int32_t>(inputSize * 2 + (1 << 14));
    CMemoryStream out(size, 'levl', false, mode);
    receiver.WriteObject(out);
    const bool whole = out.GetPosition() < size;
    const std::string written(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
    CKLN89GPSRadio again;
    readReceiverAs(again, written, 'levl', mode);
    const auto* first = dynamic_cast<CGPSPageAPT*>(receiver.getPage(CKLN89GPSRadio::kPageAPT));
    const auto* second = dynamic_cast<CGPSPageAPT*>(again.getPage(CKLN89GPSRadio::kPageAPT));
    if (!first || !second) std::abort();
    if (whole && second->GetRemarks().GetCount() != first->GetRemarks().GetCount()) std::abort();
}

constexpr int kPresses = 30;
// Codes from -4 to 35: every button and a few that are none.
constexpr int kCodeSpan = 40;
constexpr int kFirstCode = -4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] {
        static const test_support::TempFolder folder;
        folder.write("DATA/MAGVAR.DAT", kDipoleModel);
        std::filesystem::current_path(folder.path());
    });
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const test_support::MappedFrame frame(400, 120, 8);
    const gps_test::FakeFlightPlanEntry entry;
    for (const int32_t mode : { kTextStream, kBinaryStream }) {
        CVehicle aircraft;
        auto* plan = new gps_test::CFakeFlightPlan;
        plan->waypoints = { gps_test::waypoint("ONE", 0, 0), gps_test::waypoint("TWO", 600, 0),
                            gps_test::waypoint("THREE", 1200, 600) };
        aircraft.SetFlightPlan(plan);
        aircraft.SetAirspeed(size > 0 ? data[0] : 0);
        CKLN89GPSRadio receiver(&aircraft);
        readReceiverAs(receiver, bytes, 'sveh', mode);
        readReceiverAs(receiver, bytes, 'levl', mode);
        writeAndReadAgain(receiver, mode, size);
        receiver.Initialize();
        receiver.SetCircuitState(1);
        receiver.StartUp();
        if (receiver.GetChildCount() != CKLN89GPSRadio::kPageCount || !receiver.getFocusPage()) std::abort();
        for (int press = 0; press < kPresses; ++press) {
            const size_t at = static_cast<size_t>(press);
            const int code = at < size ? data[size - 1 - at] % kCodeSpan + kFirstCode : press;
            receiver.pressButton(code);
            receiver.Update(0.1);
            if (!receiver.getFocusPage()) std::abort();
        }
        for (const int32_t scale : { 0, 1 }) {
            receiver.setDisplayScale(scale);
            receiver.drawReceiver(7 * scale, 3 * scale);
        }
    }
    return 0;
}
