#include "atc/centers/center_database.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "atc/atc_log.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/position.h"
#include "foundation/streams/byte_order.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/polygons/esri_shape.h"

namespace {

constexpr const char* kCenterFolder = "database";
// A record holds the name at byte 10 (32 bytes) and the frequency text from
// byte 72 on: anything shorter cannot hold both.
constexpr uint16_t kCenterNameOffset = 10;
constexpr uint16_t kCenterNameBytes = 32;
constexpr uint16_t kCenterFrequencyOffset = 72;
constexpr uint16_t kCenterShortestRecord = 82;

// One of the three files, read piece by piece at byte offsets.
class CCenterFile {
public:
    explicit CCenterFile(const char* fileName)
        : name(fileName), stream(kCenterFolder, fileName, "rb", STag('cntr'), false, kBinaryStream)
    {
        if (!stream.IsOpen()) VRK_RAISE_F(gMsgFileReadError, "Can't open %s", fileName);
        length = stream.GetLength();
    }

    // Whether all count bytes at the offset were read.
    bool ReadAt(int64_t offset, void* buffer, int32_t count)
    {
        if (offset < 0 || count < 0 || offset + count > length) return false;
        stream.Seek(static_cast<int32_t>(offset));
        int32_t got = count;
        stream.ReadBytes(buffer, got);
        return got == count;
    }

    // Whether count bytes at the offset lie inside the file, asked before a
    // buffer of a length the file gives is made.
    bool Holds(int64_t offset, int64_t count) const { return offset >= 0 && count >= 0 && offset + count <= length; }

    [[noreturn]] void Refuse(const char* what, int32_t record) const
    {
        VRK_RAISE_F(gMsgInternalError, "Bad centre file %s : record %d %s", name.c_str(), record, what);
    }

    std::string name;

private:
    CKegFileStream stream;
    int64_t length = 0;
};

// The dBASE text of a name: up to its NUL, at most 20 characters, without
// the blanks that pad the field.
std::string centerName(const uint8_t* bytes, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
    text = text.substr(0, CCenterTile::kNameLength);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

// The decimal number of a dBASE numeric field; 0 when it holds none.
float centerFrequency(const uint8_t* bytes, size_t count)
{
    const std::string text(reinterpret_cast<const char*>(bytes), count);
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

uint32_t centerBig32(const uint8_t* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}

// The bytes of record n of the outlines after its record header, found
// through the index file; raises the fault naming the file that has it.
std::string centerRecordContent(CCenterFile& shx, CCenterFile& shp, int32_t n)
{
    if (n < 1) shx.Refuse("is not a record number", n);
    uint8_t entry[8];
    if (!shx.ReadAt(kShapeHeaderBytes + int64_t{n - 1} * 8, entry, sizeof entry)) shx.Refuse("is outside the file", n);
    const int64_t offset = int64_t{static_cast<int32_t>(centerBig32(entry))} * 2;

    uint8_t recordHeader[8];
    if (!shp.ReadAt(offset, recordHeader, sizeof recordHeader)) shp.Refuse("lies outside the file", n);
    const int32_t number = static_cast<int32_t>(centerBig32(recordHeader));
    if (number != n) shp.Refuse("is not numbered so where the index places it", n);
    const int64_t contentBytes = int64_t{static_cast<int32_t>(centerBig32(recordHeader + 4))} * 2;
    if (contentBytes < 4 || contentBytes > INT32_MAX) shp.Refuse("has a bad length", n);
    if (!shp.Holds(offset + 8, contentBytes)) shp.Refuse("runs past the end of the file", n);
    std::string content(static_cast<size_t>(contentBytes), '\0');
    if (!shp.ReadAt(offset + 8, content.data(), static_cast<int32_t>(contentBytes)))
        shp.Refuse("runs past the end of the file", n);
    return content;
}

std::unique_ptr<CCenterDatabase>& centerDatabaseSlot()
{
    static std::unique_ptr<CCenterDatabase> database;
    return database;
}

} // namespace

CCenterDatabase::CCenterDatabase()
{
    cache.Init();
    cache.SetAutoCreate(false);
}

bool CCenterDatabase::Find(double latitude, double longitude, float& frequency, VRKStr& name)
{
    frequency = 0.0f;
    name = "";
    if (!indexRead) {
        // Read once: a missing or broken index is reported to the first
        // caller, and every later query finds nothing.
        indexRead = true;
        try {
            index.Load("centerdb.qti");
        } catch (...) {
            index.SetRoot(nullptr);
            throw;
        }
    }
    int32_t records[kRecordsPerCell];
    int32_t count = 0;
    int32_t cell = 0;
    index.Query(longitude, latitude, cell, records, count, kRecordsPerCell);
    if (count <= 0) return false;
    const uint32_t key = static_cast<uint32_t>(cell);
    CCenterTile* tile = cache.Find(key);
    if (!tile) {
        CCenterTile group;
        try {
            LoadRecords(group, records, count < kRecordsPerCell ? count : kRecordsPerCell);
        } catch (...) {
            // The cell is kept without areas: a later query finds nothing
            // instead of reading the broken files again.
            cache.Insert(CCenterTile(), key);
            throw;
        }
        cache.Insert(std::move(group), key);
        tile = cache.Find(key);
        if (!tile) VRK_RAISE("CCenterDatabase::Find - tile != NULL", gMsgInternalError);
    }
    if (tile->Find(latitude, longitude, frequency, name)) return true;
    frequency = 0.0f;
    name = "";
    return false;
}

void CCenterDatabase::LoadRecords(CCenterTile& group, const int32_t* records, int32_t count)
{
    CCenterFile shx("centerdb.shx");
    CCenterFile shp("centerdb.shp");
    CCenterFile dbf("centerdb.dbf");

    if (headerLength == 0) {
        uint8_t header[12];
        if (!dbf.ReadAt(0, header, sizeof header))
            VRK_RAISE("Failed to read bytes in header from centerdb.dbf", gMsgInternalError);
        headerLength = loadLE16(header + 8);
        recordLength = loadLE16(header + 10);
    }
    if (recordLength < kCenterShortestRecord)
        VRK_RAISE_F(gMsgInternalError, "Bad centre file centerdb.dbf : records of %d bytes are shorter than %d",
            recordLength, kCenterShortestRecord);

    std::vector<uint8_t> attributes(recordLength);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = records[i];
        // A number the index gets wrong loses its own area, not its cell's.
        std::string content;
        try {
            content = centerRecordContent(shx, shp, n);
        } catch (const VRK_BasicException& fault) {
            SkipRecord(n, fault.getMessage());
            continue;
        }
        CShapeReader in(content, shp.name);
        int32_t shapeType = 0;
        readShapeType(in, shapeType);
        if (shapeType != SHAPE_POLYGON) VRK_RAISE("Polygon data expected in shapefile", gMsgInternalError);
        SShapePolygon polygon;
        try {
            polygon.Read(in, static_cast<int64_t>(content.size()) - 4);
        } catch (const VRK_BasicException& fault) {
            SkipRecord(n, fault.getMessage());
            continue;
        }
        group.GetPolygons().AddShapePolygon(polygon, n);

        const int64_t at = int64_t{headerLength} + int64_t{recordLength} * (n - 1);
        if (!dbf.ReadAt(at, attributes.data(), recordLength)) {
            VRKStr message("Error reading <<1>> bytes from center.dbf at offset <<2>>");
            message.substitute(static_cast<int32_t>(recordLength));
            message.substitute(static_cast<int32_t>(at));
            VRK_RAISE(message.getText(), gMsgInternalError);
        }
        group.AddArea(n, centerFrequency(attributes.data() + kCenterFrequencyOffset,
                             recordLength - kCenterFrequencyOffset),
            centerName(attributes.data() + kCenterNameOffset, kCenterNameBytes));
    }
}

void CCenterDatabase::SkipRecord(int32_t record, const char* fault)
{
    // Told once while the database lives: the cell is loaded again after
    // the cache recycled it, and a number may stand in several cells.
    if (!skippedRecords.insert(record).second) return;
    std::fprintf(stderr, "Centre areas: %s; the area is left out\n", fault);
}

CCenterDatabase& centerDatabase()
{
    std::unique_ptr<CCenterDatabase>& slot = centerDatabaseSlot();
    if (!slot) slot = std::make_unique<CCenterDatabase>();
    return *slot;
}

void resetCenterDatabase()
{
    centerDatabaseSlot().reset();
}

bool findCenterRegion(double latitude, double longitude, float& frequency, VRKStr& name)
{
    frequency = 0.0f;
    name = "";
    try {
        return centerDatabase().Find(latitude, longitude, frequency, name);
    } catch (const VRK_BasicException& error) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            // Scenery without centre areas (the sample's) has no index at
            // all: that goes to the ATC log; files there and broken are told.
            if (kegFileExists("database", "centerdb.qti"))
                std::fprintf(stderr, "Centre areas: %s\n", error.getMessage());
            else
                writeATCLog("Centre areas: %s", error.getMessage());
        }
    }
    frequency = 0.0f;
    name = "";
    return false;
}

bool FindCenterFrequency(const SPosition& position, float& frequency, VRKStr& name)
{
    double longitude = position.longitude.value();
    if (longitude > 648000.0) longitude -= 1296000.0;
    else if (longitude < -648000.0) longitude += 1296000.0;
    return findCenterRegion(position.latitude / 3600.0, longitude / 3600.0, frequency, name);
}
