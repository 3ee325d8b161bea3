// Feeds arbitrary bytes to the navigation record readers: the input (cut or
// zero-padded) becomes a navaid, an ILS, a comm and a runway record; each is
// read, the runway prepared, and the reception tests and runway queries run
// from a receiver position taken from the input's tail. NaN, huge and
// unterminated fields must not crash or read past a record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/streams/byte_order.h"
#include "foundation/geodesy/magnetic_variation.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "scenery/airports/runway.h"
#include "support/temp_folder.h"

namespace {

// A two-term magnetic model: enough for the variation the readers ask for.
const char* const kModel =
    "    2020.0            WMM-2020        12/10/2019\n"
    "  1  0  -29404.5       0.0        6.7        0.0\n"
    "  1  1   -1450.7    4652.9        7.7      -25.1\n"
    "999999999999999999999999999999999999999999999999\n";

const std::filesystem::path& navRecordScratch()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zav-fuzz-nav-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "DATA");
        std::ofstream(std::filesystem::path(pattern) / "DATA" / "MAGVAR.DAT") << kModel;
        setSimulationTimeHook(+[] {
            CVRKTime t;
            t.SetDate(1, 1, 2021);
            return t;
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

class NavRecordOwner : public CRunwayOwner {
public:
    const VRKStr& GetKey() const override { return key; }
    double GetElevation() const override { return elevation; }
    int32_t GetPilotLightingLevel() const override { return 1; }
    VRKStr key {"APT"};
    double elevation = 0.0;
};

template <class Record>
Record fill(const uint8_t* data, size_t size)
{
    Record record {};
    std::memcpy(record.bytes, data, size < sizeof record.bytes ? size : sizeof record.bytes);
    return record;
}

double tailDouble(const uint8_t* data, size_t size, size_t back)
{
    if (size < back) return 0.0;
    return loadLEDouble(data + size - back);
}

void run(const uint8_t* data, size_t size)
{
    const SPosition receiver(tailDouble(data, size, 8), tailDouble(data, size, 16), tailDouble(data, size, 24), 1);
    const double frequency = tailDouble(data, size, 32);

    CNavaid navaid(fill<SNavaidRecord>(data, size));
    navaid.Receive(frequency, receiver);
    navaid.InRange(receiver);
    navaid.IsValid();
    std::unique_ptr<CBasicNavaid> navaidCopy(navaid.Clone());

    CILS ils(fill<SILSRecord>(data, size));
    ils.Receive(frequency, receiver);
    std::unique_ptr<CBasicNavaid> ilsCopy(ils.Clone());

    CComm comm(fill<SCommRecord>(data, size));
    comm.HasFrequency(frequency);
    comm.IsInRange(receiver);

    NavRecordOwner owner;
    owner.elevation = tailDouble(data, size, 40);
    CRunway runway(&owner, fill<SRunwayRecord>(data, size));
    runway.Contains(receiver);
    runway.GetCenterlineOffset(receiver);
    for (const CRunwayEndData* end : {&runway.GetBaseEnd(), &runway.GetReciprocalEnd()}) {
        runway.GetLateralOffset(receiver, *end);
        runway.GetLongitudinalOffset(receiver, *end);
        SPosition point;
        runway.GetPointFromEnd(point, receiver.latitude, receiver.altitude, *end);
        end->GetAimPoint();
    }
    SPosition southWest = receiver, northEast = receiver;
    runway.ExtendBox(southWest, northEast);
    runway.HasBothEnds();
    runway.HasILS();
    std::unique_ptr<CRunway> copy(runway.Clone());
    copy->SetElevation(receiver.altitude);
    copy->Prepare();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::CurrentFolder inside(navRecordScratch());
    try {
        run(data, size);
    } catch (const VRK_WinException&) {
        // A clear error is an acceptable answer to bad input.
    }
    return 0;
}
