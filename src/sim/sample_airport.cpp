#include "sim/sample_airport.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/byte_order.h"
#include "render/mrgl/mrgl.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/airports/runway_draw.h"
#include "scenery/airports/runway_figure_set.h"
#include "scenery/airports/runway_record.h"
#include "scenery/database/database.h"
#include "scenery/database/database_editor.h"
#include "scenery/database/record_arrays.h"
#include "scenery/database/record_builder.h"
#include "scenery/database/database_key.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/ils.h"
#include "sim/sample_center.h"
#include "sim/sample_world.h"

namespace {

// The runway: 4000 ft by 150 ft, its south threshold 200 ft north of the
// viewer, so that the viewer looks up it at the figures "36".
constexpr double kRunwayLength = 4000.0;
constexpr double kRunwayWidth = 150.0;
constexpr double kThresholdAhead = 200.0;
// White given as a colour (the top bit; red in the low byte): the model
// takes the palette's nearest colour.
constexpr int32_t kWhitePaint = static_cast<int32_t>(0x80F8F8F8u);
// The viewer stands on a corner of four ground tiles. The globe draws each
// tile's airports after the tile, so a runway across the tiles' seam would
// lie half under the next tile: the centreline runs a little east of the
// viewer, the whole runway inside one tile.
constexpr double kCentrelineEast = -100.0;
// Ground tiles within this distance of the airport are flat.
constexpr double kFlatRadius = 12000.0;
constexpr const char* kSampleKey = "SMP";
constexpr const char* kRunwayKey = "SMP36";
// The second field lies 25 nm east of the first on the same latitude, in
// the next half tile but inside the elevation data the sample writes.
constexpr double kEastFieldOffset = 151900.0;
constexpr const char* kEastKey = "SME";
constexpr const char* kEastRunwayKey = "SME36";
// All months (bits 2 to 13), every weekday (bits 17 to 23), within the hours.
constexpr int32_t kAttendance = 0x20000000 | 0x00FE0000 | 0x00003FFC;
constexpr int32_t kOpens = 7 * 3600;
constexpr int32_t kCloses = 21 * 3600;

// One table: database\NAME.DBT (its fields: id, offset, length, type,
// label) and database\NAME.DBD (the header, then the records).
void writeTable(const char* name, const char* id, const char* fields, int32_t recordSize,
                const std::vector<CRecordBuilder>& records)
{
    SDatabaseHeader header;
    header.id = STag::fromChars(id);
    header.count = static_cast<int32_t>(records.size());
    header.recordSize = recordSize;
    uint8_t head[kDatabaseHeaderSize];
    header.write(head);
    std::string data(reinterpret_cast<const char*>(head), sizeof head);
    for (const CRecordBuilder& record : records) data.append(record.bytes.begin(), record.bytes.end());
    const std::string base = std::string("database\\") + name;
    if (!writeSampleFile((base + ".DBT").c_str(), fields) || !writeSampleFile((base + ".DBD").c_str(), data))
        VRK_RAISE("Cannot write the sample navigation tables", gMsgFileWriteError);
}

SPosition ahead(double feet) { return sampleWorldPoint().OffsetBy(SVector(kCentrelineEast, 0.0, feet)); }

// The field's radio stations: a VOR with DME 3 nm east of the field and an
// NDB 5 nm south of it (both their variation from the magnetic model), and
// the ILS of runway 36 on 110.10 MHz: localizer and glide slope (placed by
// the runway), an outer marker 4.5 nm and a middle marker 3500 ft before the
// threshold. Only the localizer's record carries 110.10: a receiver tuned to
// it takes the nearest two records on the frequency, so a marker on it would
// be measured about instead of the localizer; the glide slope and the
// markers are found by their airport, runway and type.
void writeNavaidTables(int32_t elevation)
{
    constexpr double kNauticalMile = 6076.0;
    // A VOR's type with its DME.
    constexpr int32_t kWithDME = 0x10;
    const auto navaid = [&](const char* key, const char* identifier, const char* name, int32_t type,
                            double frequency, const SPosition& at) {
        CRecordBuilder record(kNavaidRecordSize);
        record.text(4, key).text(14, identifier).text(19, name).f64(59, frequency).i32(89, type);
        record.f64(101, at.latitude).f64(109, at.longitude.value()).i32(117, elevation).i32(125, 40);
        return record;
    };
    const SPosition centre = sampleAirportPoint();
    const SPosition vor = centre.OffsetBy(SVector(-3.0 * kNauticalMile, 0.0, 0.0));
    const SPosition ndb = centre.OffsetBy(SVector(0.0, 0.0, -5.0 * kNauticalMile));
    writeTable("NAVAID", "navd",
               "10\r\nnkey,4,10,C,Key\r\nnaid,14,5,C,Identifier\r\nnnam,19,40,C,Name\r\nnfrq,59,8,D,Frequency\r\n"
               "nfl1,67,22,C,Filler\r\nntyp,89,4,I,Type\r\nnfl2,93,8,C,Filler\r\nnlat,101,8,D,Latitude\r\n"
               "nlon,109,8,D,Longitude\r\nnrst,117,12,C,Rest\r\n",
               kNavaidRecordSize,
               {navaid("SMPVOR", "SMP", "SAMPLE", kNavaidTypeVOR | kWithDME, 113.9, vor),
                navaid("SMPNDB", "SP", "SAMPLE SOUTH", kNavaidTypeNDB, 338.0, ndb)});

    const auto ils = [&](const char* key, int32_t type, const SPosition& at) {
        const double frequency = type == kILSLocalizer ? 110.1 : 0.0;
        CRecordBuilder record(kILSRecordSize);
        record.text(4, key).text(14, kSampleKey).text(24, "36").i32(74, type);
        record.f64(78, at.latitude).f64(86, at.longitude.value()).i32(94, elevation).f64(98, frequency).f64(122, 18.0);
        return record;
    };
    const SPosition threshold = ahead(kThresholdAhead);
    writeTable("ILS", "ils ",
               "7\r\nikey,4,10,C,ILS Key\r\niapt,14,10,C,Airport Key\r\nirwy,24,50,C,Runway\r\nityp,74,4,I,Type\r\n"
               "ilat,78,8,D,Latitude\r\nilon,86,8,D,Longitude\r\nirst,94,36,C,Rest\r\n",
               kILSRecordSize,
               {ils("SMP36L", kILSLocalizer, threshold), ils("SMP36G", kILSGlideSlope, threshold),
                ils("SMP36O", kILSOuterMarker, ahead(kThresholdAhead - 4.5 * kNauticalMile)),
                ils("SMP36M", kILSMiddleMarker, ahead(kThresholdAhead - 3500.0))});
}

// A 36/18 runway of the sample size between its two thresholds.
CRecordBuilder runwayRecord(const char* key, const char* airportKey, const SPosition& south, const SPosition& north,
                            int32_t elevation)
{
    using namespace runway_record;
    CRecordBuilder runway(kRunwayRecordSize);
    runway.text(kKey, key).text(kAirportKey, airportKey);
    runway.i32(kLength, static_cast<int32_t>(kRunwayLength)).i32(kWidth, static_cast<int32_t>(kRunwayWidth));
    runway.i32(kSurfaceType, kSurfaceAsphalt).i32(kSurfaceCondition, 3);
    const struct {
        int32_t block;
        const char* id;
        const SPosition* at;
        double heading;
    } ends[] = {{kBaseEnd, "36", &south, 0.0}, {kReciprocalEnd, "18", &north, 180.0}};
    for (const auto& end : ends) {
        runway.text(end.block + kEndIdentifier, end.id);
        runway.f64(end.block + kEndLatitude, end.at->latitude).f64(end.block + kEndLongitude, end.at->longitude.value());
        runway.i32(end.block + kEndElevation, elevation);
        runway.f64(end.block + kEndTrueHeading, end.heading).f64(end.block + kEndMagneticHeading, end.heading);
        runway.byte(end.block + kEndMarkings, static_cast<uint8_t>(kMarkingsNonPrecision));
    }
    return runway;
}

CRecordBuilder commRecord(const char* key, const char* airportKey, const char* name, int32_t type, double frequency,
                          const SPosition& at)
{
    CRecordBuilder comm(kCommRecordSize);
    comm.text(4, key).text(14, airportKey).text(24, name).i32(44, type).f64(48, frequency);
    comm.f64(88, at.latitude).f64(96, at.longitude.value());
    return comm;
}

// The field's elevation, feet.
int32_t sampleElevation() { return static_cast<int32_t>(kSampleAirportGroundMetres * 3.28084 + 0.5); }

CRecordBuilder airportRecord()
{
    const SPosition centre = sampleAirportPoint();
    CRecordBuilder airport(kAirportRecordSize);
    airport.text(4, kSampleKey).text(14, kSampleKey).text(18, "KSMP").text(23, "SAMPLE FIELD");
    airport.text(63, "US").text(66, "CA").f64(93, centre.latitude).f64(101, centre.longitude.value());
    airport.i32(109, sampleElevation()).i32(226, kAttendance).i32(230, kOpens).i32(234, kCloses);
    return airport;
}

CRecordBuilder sampleRunwayRecord()
{
    return runwayRecord(kRunwayKey, kSampleKey, ahead(kThresholdAhead), ahead(kThresholdAhead + kRunwayLength),
                        sampleElevation());
}

void writeTables()
{
    const SPosition centre = sampleAirportPoint();
    const int32_t elevation = sampleElevation();
    const CRecordBuilder airport = airportRecord();

    const SPosition east = sampleEastAirportPoint();
    CRecordBuilder eastAirport(kAirportRecordSize);
    eastAirport.text(4, kEastKey).text(14, kEastKey).text(18, "KSME").text(23, "SAMPLE EAST");
    eastAirport.text(63, "US").text(66, "CA").f64(93, east.latitude).f64(101, east.longitude.value());
    eastAirport.i32(109, elevation).i32(226, kAttendance).i32(230, kOpens).i32(234, kCloses);
    writeTable("AIRPORT", "aprt",
               "10\r\nakey,4,10,C,Airport Key\r\nafaa,14,4,C,FAA Identifier\r\naica,18,5,C,ICAO Identifier\r\n"
               "anam,23,40,C,Name\r\nactr,63,3,C,Country\r\nasta,66,3,C,State\r\nafl1,69,24,C,Filler\r\n"
               "alat,93,8,D,Latitude\r\nalon,101,8,D,Longitude\r\nafl2,109,221,C,Rest\r\n",
               // In key order ("SME" before "SMP"): a lookup by key searches
               // the table by halves.
               kAirportRecordSize, {eastAirport, airport});

    const SPosition eastSouth = east.OffsetBy(SVector(0.0, 0.0, -kRunwayLength / 2));
    const SPosition eastNorth = east.OffsetBy(SVector(0.0, 0.0, kRunwayLength / 2));
    const CRecordBuilder runway = sampleRunwayRecord();
    const CRecordBuilder eastRunway = runwayRecord(kEastRunwayKey, kEastKey, eastSouth, eastNorth, elevation);
    writeTable("RUNWAY", "rnwy", "3\r\nrkey,4,10,C,Runway Key\r\nrapt,14,10,C,Airport Key\r\nrest,24,227,C,Rest\r\n",
               kRunwayRecordSize, {eastRunway, runway});

    std::vector<CRecordBuilder> comms;
    comms.push_back(commRecord("SMPTWR", kSampleKey, "SAMPLE TOWER", kCommTower, 118.3, centre));
    comms.push_back(commRecord("SMETWR", kEastKey, "SAMPLE EAST TOWER", kCommTower, 118.7, east));
    comms.push_back(commRecord("SMEGND", kEastKey, "SAMPLE EAST GROUND", kCommGround, 121.7, east));
    comms.push_back(commRecord("SMEAPP", kEastKey, "SAMPLE EAST APPR", kCommApproach, 124.5, east));
    comms.push_back(commRecord("SMEDEP", kEastKey, "SAMPLE EAST DEP", kCommDeparture, 125.3, east));
    // SMP's services before departure, after the records above so that
    // its tower stays the airport's first facility.
    comms.push_back(commRecord("SMPATS", kSampleKey, "SAMPLE ATIS", kCommATIS, 127.25, centre));
    comms.push_back(commRecord("SMPCLD", kSampleKey, "SAMPLE CLNC DEL", kCommClearance, 121.85, centre));
    comms.push_back(commRecord("SMPFSS", kSampleKey, "SAMPLE RADIO", kCommFlightService, 122.55, centre));
    writeTable("COMM", "comm",
               "7\r\nckey,4,10,C,Key\r\ncapt,14,10,C,Airport Key\r\ncnam,24,20,C,Name\r\nctyp,44,4,I,Type\r\n"
               "cfrq,48,40,C,Frequencies\r\nclat,88,8,D,Latitude\r\nclon,96,8,D,Longitude\r\n",
               kCommRecordSize, comms);

    writeNavaidTables(elevation);

    CDatabaseEditor indexes;
    indexes.BuildAirportIndexes();
    indexes.BuildRunwayIndexes();
    indexes.BuildCommIndexes();
    indexes.BuildNavaidIndexes();
    indexes.BuildILSIndexes();
}

// A figure as strokes 4 ft thick on its w x l rectangle, seen from the
// threshold: x to the right, z away from the viewer. Segments as on a
// seven-segment display: a top, b upper right, c lower right, d bottom,
// e lower left, f upper left, g middle.
std::vector<std::array<double, 4>> strokes(char c, double w, double l)
{
    constexpr double t = 4.0;
    const std::array<double, 4> a {0, l - t, w, t}, b {w - t, l / 2, t, l / 2}, cc {w - t, 0, t, l / 2},
        d {0, 0, w, t}, e {0, 0, t, l / 2}, f {0, l / 2, t, l / 2}, g {0, l / 2 - t / 2, w, t};
    const std::array<double, 4> bar {w / 2 - t / 2, 0, t, l};
    switch (c) {
    case '0': return {a, b, cc, d, e, f};
    case '1': return {{0, 0, w, l}};
    case 'o': return {bar};  // the single one
    case '2': return {a, b, g, e, d};
    case '3': return {a, b, g, cc, d};
    case '4': return {f, g, b, cc};
    case '5': return {a, f, g, cc, d};
    case '6': return {a, f, g, e, cc, d};
    case '7': return {a, b, cc};
    case '8': return {a, b, cc, d, e, f, g};
    case '9': return {a, b, cc, d, f, g};
    case 'L': return {f, e, d};
    case 'R': return {a, b, f, g, e, {w - t, 0, t, l / 2 - t / 2}};
    case 'C': return {a, f, e, d};
    default: return {};
    }
}

// models\<file>: white strokes face up, in 1/256 ft.
std::string figureModel(char c, double w, double l)
{
    std::vector<int32_t> words {MRGL_MAGNIFY, 65536};
    const auto pieces = strokes(c, w, l);
    words.insert(words.end(), {MRGL_VLIST, 0, static_cast<int32_t>(pieces.size() * 4)});
    for (const auto& s : pieces) {
        const int32_t x0 = static_cast<int32_t>(s[0] * 256), z0 = static_cast<int32_t>(s[1] * 256);
        const int32_t x1 = static_cast<int32_t>((s[0] + s[2]) * 256), z1 = static_cast<int32_t>((s[1] + s[3]) * 256);
        words.insert(words.end(), {x0, 0, z0, x1, 0, z0, x1, 0, z1, x0, 0, z1});
    }
    words.insert(words.end(), {MRGL_COLOR, kWhitePaint});
    for (size_t i = 0; i < pieces.size(); ++i) {
        const int32_t p = static_cast<int32_t>(i * 4);
        // Face up: the plane (0, 65535, 0) through y = 0.
        words.insert(words.end(), {MRGL_FACET, 4, 0, 65535, 0, 0, p, p + 3, p + 2, p + 1});
    }
    words.push_back(MRGL_RETURN);
    std::string bytes(words.size() * 4, '\0');
    for (size_t i = 0; i < words.size(); ++i)
        storeLE32(reinterpret_cast<uint8_t*>(&bytes[i * 4]), static_cast<uint32_t>(words[i]));
    return bytes;
}

void writeFigures()
{
    const char characters[CRunwayFigureSet::kFigures] = {'0', '1', '2', '3', '4', '5', '6',
                                                          '7', '8', '9', 'L', 'R', 'C', 'o'};
    for (int i = 0; i < CRunwayFigureSet::kFigures; ++i) {
        const char c = characters[i];
        const char* tag = nullptr;
        double w = 0.0, l = 0.0;
        runwayFigure(c == 'o' ? '1' : c, c == 'o', tag, w, l);
        const std::string name = std::string("models\\") + CRunwayFigureSet::kFiles[i];
        if (!writeSampleFile(name.c_str(), figureModel(c, w, l)))
            VRK_RAISE("Cannot write a runway figure", gMsgFileWriteError);
    }
}

} // namespace

SPosition sampleAirportPoint() { return ahead(kThresholdAhead + kRunwayLength / 2); }

SPosition sampleEastAirportPoint() { return sampleAirportPoint().OffsetBy(SVector(kEastFieldOffset, 0.0, 0.0)); }

bool isNearSampleAirport(const SPosition& corner)
{
    for (const SPosition& field : {sampleAirportPoint(), sampleEastAirportPoint()}) {
        const SVector offset = corner.VectorFrom(field);
        if (offset.x * offset.x + offset.z * offset.z < kFlatRadius * kFlatRadius) return true;
    }
    return false;
}

void writeSampleAirport()
{
    writeTables();
    writeFigures();
    writeSampleCenterAreas();
}

std::unique_ptr<CAirport> makeSampleAirport()
{
    SAirportRecord airport{};
    const CRecordBuilder airportBytes = airportRecord();
    std::memcpy(airport.bytes, airportBytes.bytes.data(), sizeof airport.bytes);
    SRunwayRecord runway{};
    const CRecordBuilder runwayBytes = sampleRunwayRecord();
    std::memcpy(runway.bytes, runwayBytes.bytes.data(), sizeof runway.bytes);
    auto made = std::make_unique<CAirport>(airport);
    made->AddRunway(new CRunway(made.get(), runway));
    return made;
}
