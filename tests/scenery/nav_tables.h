/*
 * Stores each value of a record at a fixed byte offset and pairs the records with table
 * definitions whose field lists name the same offsets. A caller builds records with the free
 * functions, appends them to the matching table of an STables object, and writes that object once
 * all records are in. The offsets in a builder and in its table's field list must agree, because
 * the field list is what tells the database where a value lies. Writing puts out the five tables
 * first and then runs the index builders, which get no folder or table passed to them.
 */
#pragma once
// The five navigation tables of the half-tile loader (airport, runway,
// navaid, ILS, comm) laid out as the readers expect them, filled record by
// record and written with their index files by the database builder's index
// writers, in the current folder. Shared by the tests and the benchmarks.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "foundation/streams/byte_order.h"
#include "scenery/database/database_editor.h"
#include "scenery/database/record_arrays.h"
#include "scenery/database/record_builder.h"
#include "scenery/airports/runway_record.h"

namespace nav_tables {

using CRecord = CRecordBuilder;

// An airport record: key, FAA and ICAO identifiers, position and elevation.
inline CRecord airport(const std::string& key, const std::string& faa, const std::string& icao, double latitude,
                       double longitude, int32_t elevation = 0)
{
    CRecord r(kAirportRecordSize);
    // The field list in STables leaves 10 bytes for the key, 4 for the FAA identifier, 5 for the
    // ICAO identifier and 40 for the name. Key "K1" gives the name "Airport K1".
    r.text(4, key).text(14, faa).text(18, icao).text(23, "Airport " + key).text(63, "USA");
    // The elevation at 109 has no field of its own in the table; it falls inside "Rest", which
    // runs from 109 to 330.
    r.f64(93, latitude).f64(101, longitude).i32(109, elevation);
    return r;
}

// One end of a runway as runway() takes it. The id is a borrowed pointer, read while runway()
// builds the record.
struct SEnd {
    const char* id;
    double latitude, longitude;
    double heading = 0.0;  // magnetic, degrees
};

inline CRecord runway(const std::string& airportKey, const std::string& key, int32_t length, int32_t width,
                      int32_t surface, const SEnd& base, const SEnd& reciprocal)
{
    using namespace runway_record;
    CRecord r(kRunwayRecordSize);
    r.text(kKey, key).text(kAirportKey, airportKey);
    r.i32(kLength, length).i32(kWidth, width).i32(kSurfaceType, surface).i32(kSurfaceCondition, 3);
    // Both ends share one inner layout, so the same kEnd... offsets are added to the start of
    // either block. The pairs hold pointers to the arguments and copy no end.
    for (const auto& [offset, end] : {std::pair {kBaseEnd, &base}, std::pair {kReciprocalEnd, &reciprocal}}) {
        r.text(offset + kEndIdentifier, end->id);
        r.f64(offset + kEndLatitude, end->latitude).f64(offset + kEndLongitude, end->longitude);
        // The one heading goes into both the true and the magnetic field, so these runways show no
        // variation between the two.
        r.f64(offset + kEndTrueHeading, end->heading).f64(offset + kEndMagneticHeading, end->heading);
    }
    return r;
}

inline CRecord navaid(const std::string& key, const std::string& identifier, int32_t type, double frequency,
                      double latitude, double longitude)
{
    CRecord r(kNavaidRecordSize);
    r.text(4, key).text(14, identifier).text(19, "Navaid " + identifier).f64(59, frequency).i32(89, type);
    // The 40 at 125 is the range, the last four bytes of the 12-byte field "nrst" that starts at
    // 117.
    r.f64(101, latitude).f64(109, longitude).i32(125, 40);
    return r;
}

inline CRecord ils(const std::string& key, const std::string& airportKey, const std::string& runway, int32_t type,
                   double frequency, double latitude, double longitude)
{
    CRecord r(kILSRecordSize);
    r.text(4, key).text(14, airportKey).text(24, runway).i32(74, type);
    // Elevation 600, the frequency and the range of 18 all lie in the table's "irst" field: 94 +
    // 36 = 130, just where the range at 122 ends.
    r.f64(78, latitude).f64(86, longitude).i32(94, 600).f64(98, frequency).f64(122, 18.0);
    return r;
}

inline CRecord comm(const std::string& key, const std::string& airportKey, const std::string& name, int32_t type,
                    double frequency, double latitude, double longitude)
{
    CRecord r(kCommRecordSize);
    // The frequency field is 40 bytes wide, room for five doubles; only the first is written here.
    r.text(4, key).text(14, airportKey).text(24, name).i32(44, type).f64(48, frequency);
    r.f64(88, latitude).f64(96, longitude);
    return r;
}

// The tables the runways and the ILS are read from.
inline database_test::STable runwayTable()
{
    // A field is given as tag, offset, width, type and label. The two keys are separate fields;
    // the rest of the record is one text field from 24 to 251.
    return {"RUNWAY", "rnwy",
            {{"rkey", 4, 10, 'C', "Runway Key"}, {"rapt", 14, 10, 'C', "Airport Key"}, {"rest", 24, 227, 'C', "Rest"}},
            kRunwayRecordSize, {}};
}

inline database_test::STable ilsTable()
{
    return {"ILS", "ils ",
            {{"ikey", 4, 10, 'C', "ILS Key"},
             {"iapt", 14, 10, 'C', "Airport Key"},
             {"irwy", 24, 50, 'C', "Runway"},
             {"ityp", 74, 4, 'I', "Type"},
             {"ilat", 78, 8, 'D', "Latitude"},
             {"ilon", 86, 8, 'D', "Longitude"},
             {"irst", 94, 36, 'C', "Rest"}},
            kILSRecordSize, {}};
}

// Each object starts with its own five tables, without records. The fields of a table follow one
// another without gaps from offset 4, so a changed width moves the offset of every later field and
// of the matching builder.
struct STables {
    database_test::STable airports {"AIRPORT", "aprt",
                                    {{"akey", 4, 10, 'C', "Airport Key"},
                                     {"afaa", 14, 4, 'C', "FAA Identifier"},
                                     {"aica", 18, 5, 'C', "ICAO Identifier"},
                                     {"anam", 23, 40, 'C', "Name"},
                                     {"actr", 63, 3, 'C', "Country"},
                                     {"asta", 66, 3, 'C', "State"},
                                     {"afl1", 69, 24, 'C', "Filler"},
                                     {"alat", 93, 8, 'D', "Latitude"},
                                     {"alon", 101, 8, 'D', "Longitude"},
                                     {"afl2", 109, 221, 'C', "Rest"}},
                                    kAirportRecordSize,
                                    {}};
    database_test::STable runways = runwayTable();
    database_test::STable navaids {"NAVAID", "navd",
                                   {{"nkey", 4, 10, 'C', "Key"},
                                    {"naid", 14, 5, 'C', "Identifier"},
                                    {"nnam", 19, 40, 'C', "Name"},
                                    {"nfrq", 59, 8, 'D', "Frequency"},
                                    {"nfl1", 67, 22, 'C', "Filler"},
                                    {"ntyp", 89, 4, 'I', "Type"},
                                    {"nfl2", 93, 8, 'C', "Filler"},
                                    {"nlat", 101, 8, 'D', "Latitude"},
                                    {"nlon", 109, 8, 'D', "Longitude"},
                                    {"nrst", 117, 12, 'C', "Rest"}},
                                   kNavaidRecordSize,
                                   {}};
    database_test::STable ils = ilsTable();
    database_test::STable comms {"COMM", "comm",
                                 {{"ckey", 4, 10, 'C', "Key"},
                                  {"capt", 14, 10, 'C', "Airport Key"},
                                  {"cnam", 24, 20, 'C', "Name"},
                                  {"ctyp", 44, 4, 'I', "Type"},
                                  {"cfrq", 48, 40, 'C', "Frequencies"},
                                  {"clat", 88, 8, 'D', "Latitude"},
                                  {"clon", 96, 8, 'D', "Longitude"}},
                                 kCommRecordSize,
                                 {}};

    // Copies the bytes, so the caller may change the record and add it again.
    static void add(database_test::STable& table, const CRecord& record) { table.records.push_back(record.bytes); }

    // database/*.DBD, *.DBT and the index files, in the current folder.
    void write(const test_support::TempFolder& folder) const
    {
        // The tables must be on disk before the index builders below run, so records added after
        // this call are in neither the tables nor the indexes until write() runs again.
        for (const database_test::STable* table : {&airports, &runways, &navaids, &ils, &comms}) table->write(folder);
        CDatabaseEditor editor;
        editor.BuildAirportIndexes();
        editor.BuildRunwayIndexes();
        editor.BuildNavaidIndexes();
        editor.BuildILSIndexes();
        editor.BuildCommIndexes();
    }
};

}  // namespace nav_tables
