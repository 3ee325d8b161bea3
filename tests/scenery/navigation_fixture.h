#pragma once
// Navaid, ILS, comm and runway records laid out byte by byte, the tables
// "runway" and "ils" written with the database builder's index writers, and a
// scratch folder holding the magnetic model at a fixed simulation date.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "database_fixture.h"
#include "nav_tables.h"
#include "foundation/streams/byte_order.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/geodesy/magnetic_variation.h"
#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "scenery/database/database_editor.h"
#include "scenery/database/record_arrays.h"
#include "scenery/airports/runway_record.h"
#include "scenery/navigation/navaid.h"
#include "support/temp_folder.h"

namespace nav_test {

// Feet of one arc-second of latitude.
inline constexpr double kFeetPerArcSecond = 364560.0 / 3600.0;

template <class Record>
struct RecordBytes {
    Record record {};
    uint8_t* b() { return record.bytes; }
    RecordBytes& text(int32_t offset, const std::string& value)
    {
        std::memcpy(b() + offset, value.data(), value.size());
        return *this;
    }
    RecordBytes& i32(int32_t offset, int32_t value)
    {
        storeLE32(b() + offset, static_cast<uint32_t>(value));
        return *this;
    }
    RecordBytes& f64(int32_t offset, double value)
    {
        storeLEDouble(b() + offset, value);
        return *this;
    }
    RecordBytes& byte(int32_t offset, uint8_t value)
    {
        b()[offset] = value;
        return *this;
    }
};

struct SEndSpec {
    const char* id;
    double latitude, longitude;
    int32_t elevation = 0;
    int32_t displaced = 0;
};

// A runway record: key, airport key, length, width, surface and two ends.
inline RecordBytes<SRunwayRecord> runwayRecord(const char* airport, int32_t length, int32_t width, int32_t surface,
                                               const SEndSpec& base, const SEndSpec& recip)
{
    using namespace runway_record;
    RecordBytes<SRunwayRecord> r;
    r.text(kKey, std::string("R") + airport).text(kAirportKey, airport);
    r.i32(kLength, length).i32(kWidth, width).i32(kSurfaceType, surface).i32(kSurfaceCondition, 3);
    for (const auto& [offset, end] : {std::pair{kBaseEnd, &base}, std::pair{kReciprocalEnd, &recip}}) {
        r.text(offset + kEndIdentifier, end->id);
        r.f64(offset + kEndLatitude, end->latitude).f64(offset + kEndLongitude, end->longitude);
        r.i32(offset + kEndElevation, end->elevation).i32(offset + kEndDisplacedThreshold, end->displaced);
    }
    return r;
}

// An ILS record of a runway end.
inline RecordBytes<SILSRecord> ilsRecord(const char* key, const char* airport, const char* runway, int32_t type,
                                         double latitude, double longitude, double frequency, double range = 0.0)
{
    RecordBytes<SILSRecord> r;
    r.text(4, key).text(14, airport).text(24, runway).i32(74, type);
    r.f64(78, latitude).f64(86, longitude).i32(94, 600).f64(98, frequency).f64(122, range);
    return r;
}

// The tables' templates, with the fields their index files key on.
using nav_tables::ilsTable;
using nav_tables::runwayTable;

// The text an object writes of itself into a text stream of that kind.
inline std::string writeToStream(CStreamableObject& object, STag streamTag)
{
    CMemoryStream stream(16384, streamTag, true, kTextStream);
    object.WriteObject(stream);
    std::string text(static_cast<size_t>(stream.GetLength()), '\0');
    stream.Rewind();
    int32_t count = stream.GetLength();
    stream.ReadBytes(text.data(), count);
    return text;
}

// A navaid of table "navaid": a VOR-DME (type 0x11) of service class 0 and
// the range given, with a magnetic variation of its own (no magnetic model
// is asked). The caller owns it.
inline CNavaid* navaidRecord(const char* identifier, double frequency, double latitude, double longitude,
    int32_t type = 0x11, int32_t range = 100)
{
    RecordBytes<SNavaidRecord> r;
    r.text(4, std::string("K") + identifier).text(14, identifier).text(19, "STATION");
    r.f64(59, frequency).f64(67, 5.0);
    r.i32(89, type).i32(93, 7).i32(97, 0);
    r.f64(101, latitude).f64(109, longitude).i32(117, 0).i32(125, range);
    return new CNavaid(r.record);
}

template <class Record>
void addRecord(database_test::STable& table, const Record& record)
{
    table.records.emplace_back(record.bytes, record.bytes + sizeof record.bytes);
}

// A scratch folder as the current folder, with DATA\MAGVAR.DAT and the
// simulation date fixed at 1 July 2021.
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/wmm/WMM2020.COF", std::ios::binary);
        const std::string coefficients((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(coefficients.empty());
        folder.write("DATA/MAGVAR.DAT", coefficients);
        previousTime = setSimulationTimeHook(+[] {
            CVRKTime t;
            t.SetDate(7, 1, 2021);
            return t;
        });
    }
    void TearDown() override { setSimulationTimeHook(previousTime); }

    // Writes the tables and builds their index files as the builder does.
    void writeTables(const database_test::STable& runways, const database_test::STable& ils)
    {
        runways.write(folder);
        ils.write(folder);
        CDatabaseEditor editor;
        editor.BuildRunwayIndexes();
        editor.BuildILSIndexes();
    }

    test_support::TempFolder folder;
    test_support::CurrentFolder current {folder.path()};
    SimulationTimeHook previousTime = nullptr;
};

// A north-pointing runway at 40 N, 83 W of 9000 x 150 ft: base end "36" in
// the south, reciprocal "18" in the north.
inline constexpr double kLatitude = 144000.0;
inline constexpr double kLongitude = 1296000.0 - 298800.0;
inline double northOf(double feet) { return kLatitude + feet / kFeetPerArcSecond; }
// The longitude `feet` east of the runway, on its latitude.
inline double eastOf(double feet)
{
    return kLongitude + feet / (kFeetPerArcSecond * std::cos(kLatitude / 3600.0 * M_PI / 180.0));
}

}  // namespace nav_test
