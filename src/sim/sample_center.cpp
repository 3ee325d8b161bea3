/*
 * Produces the files that describe one centre: a rectangular outline, one attribute row and a
 * one-cell spatial index. Both rectangles start from the same bounding box of the two sample
 * fields and differ only in margin, so the index cell encloses the outline. The writers share no
 * state but have to agree that the centre is record 1. A failed write raises at once and leaves
 * the files finished before it on disk.
 */
#include "sim/sample_center.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/byte_order.h"
#include "foundation/streams/file_stream.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/polygons/esri_shape.h"
#include "sim/sample_airport.h"
#include "sim/sample_world.h"

namespace {

constexpr const char* kCenterOutlines = "database\\centerdb.shp";
constexpr const char* kCenterIdentifier = "ZSP";
// The airspace reaches this far (degrees) beyond the fields, the index cell
// as far again.
constexpr double kCenterMargin = 1.0;
// The attribute table's columns as the centre database reads them: after
// the deletion flag, the identifier (9), the name at byte 10 (62) and the
// frequency text at byte 72 (10, three decimals): 82 bytes a record.
constexpr int kIdentifierWidth = 9;
// These widths feed both the field descriptors and the printed row, so the two change together;
// the reader's fixed byte offsets would not follow.
constexpr int kNameWidth = 62;
constexpr int kFrequencyWidth = 10;
constexpr int kFrequencyDecimals = 3;

struct SDegreesBox {
    double west, south, east, north;
};

// Longitude in degrees, east positive, of a position's arc-seconds
// (0..1,296,000, above 648,000 west).
double eastDegrees(const SPosition& at)
{
    double seconds = at.longitude.value();
    // For example 1,292,400 becomes -3,600, which is 1 degree west.
    if (seconds > 648000.0) seconds -= 1296000.0;
    return seconds / 3600.0;
}

SDegreesBox fieldsBox(double margin)
{
    const SPosition fields[] = {sampleAirportPoint(), sampleEastAirportPoint()};
    // Starts inside out, so the first field replaces all four edges.
    SDegreesBox box {1e9, 1e9, -1e9, -1e9};
    for (const SPosition& at : fields) {
        box.west = std::min(box.west, eastDegrees(at));
        box.east = std::max(box.east, eastDegrees(at));
        box.south = std::min(box.south, at.latitude / 3600.0);
        box.north = std::max(box.north, at.latitude / 3600.0);
    }
    return {box.west - margin, box.south - margin, box.east + margin, box.north + margin};
}

// The outline as one clockwise ring (the shapefile's outer rings run
// clockwise), x longitude and y latitude.
void writeOutlines(const SDegreesBox& box)
{
    SShapePolygon ring;
    ring.box = {box.west, box.south, box.east, box.north};
    ring.NumParts = 1;
    ring.Parts = {0};
    // The first corner comes again at the end because a shapefile ring has to be closed: five
    // points for four corners.
    ring.Points = {{box.west, box.south}, {box.west, box.north}, {box.east, box.north}, {box.east, box.south},
        {box.west, box.south}};
    ring.NumPoints = static_cast<int32_t>(ring.Points.size());
    SShapeRecordHeader record;
    record.RecordNumber = 1;
    // Shapefile lengths count 16-bit words, and a record's content includes the 4-byte shape type
    // but not the record header: 128 bytes for this polygon, so 64.
    record.ContentLength = static_cast<int32_t>((4 + ring.Sizeof()) / 2);
    SShapeFileHeader header;
    header.Xmin = box.west;
    header.Ymin = box.south;
    header.Xmax = box.east;
    header.Ymax = box.north;
    // The whole file in words, headers included: (100 + 8 + 128) / 2 = 118.
    header.FileLength = static_cast<int32_t>((kShapeHeaderBytes + kShapeRecordHeaderBytes + 4 + ring.Sizeof()) / 2);
    std::string bytes;
    header.Write(bytes);
    record.Write(bytes);
    writeShapeType(bytes, SHAPE_POLYGON);
    ring.Write(bytes);
    if (!writeSampleFile(kCenterOutlines, bytes)) VRK_RAISE("Cannot write database\\centerdb.shp", gMsgFileWriteError);
    // This gets only the path, so the outline has to be on disk first.
    buildShapeIndex(kCenterOutlines);
}

// A dBASE III field descriptor.
std::string fieldDescriptor(const char* name, char type, int width, int decimals)
{
    // The name may have at most 10 characters: byte 11 holds the type, and the zero fill ends the
    // name.
    std::string field(32, '\0');
    std::memcpy(field.data(), name, std::strlen(name));
    field[11] = type;
    field[16] = static_cast<char>(width);
    field[17] = static_cast<char>(decimals);
    return field;
}

void writeAttributes()
{
    constexpr int kRecordBytes = 1 + kIdentifierWidth + kNameWidth + kFrequencyWidth;
    // 129 bytes: the 32-byte header, three descriptors and the 0x0D that ends them. A further
    // field has to be counted here too.
    constexpr int kHeaderBytes = 32 + 3 * 32 + 1;
    uint8_t header[32] = {3, 126, 1, 1};
    storeLE32(header + 4, 1);
    storeLE16(header + 8, kHeaderBytes);
    storeLE16(header + 10, kRecordBytes);
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    bytes += fieldDescriptor("ID", 'C', kIdentifierWidth, 0);
    bytes += fieldDescriptor("NAME", 'C', kNameWidth, 0);
    bytes += fieldDescriptor("FREQ", 'N', kFrequencyWidth, kFrequencyDecimals);
    bytes += '\x0D';
    char record[kRecordBytes + 1];
    // The leading blank is the deletion flag of a live record. Texts are padded on the right and
    // the number on the left, to three blanks and 132.450. Padding never shortens, so a name over
    // 62 characters would push the frequency out of its column.
    std::snprintf(record, sizeof record, " %-*s%-*s%*.*f", kIdentifierWidth, kCenterIdentifier, kNameWidth,
        kSampleCenterName, kFrequencyWidth, kFrequencyDecimals, static_cast<double>(kSampleCenterFrequency));
    // Leaves out the terminating zero, for which the buffer has its extra byte.
    bytes.append(record, kRecordBytes);
    bytes += '\x1A';
    if (!writeSampleFile("database\\centerdb.dbf", bytes)) VRK_RAISE("Cannot write database\\centerdb.dbf", gMsgFileWriteError);
}

// The index's one cell, a leaf listing record 1.
class CSampleCenterCell : public CStreamableObject {
public:
    explicit CSampleCenterCell(const SDegreesBox& box) : box(box) { }
    void WriteTags(CStream& stream) override
    {
        CStreamableObject::WriteTags(stream);
        stream.WriteTag('regn', "");
        for (double value : {box.west, box.south, box.east, box.north}) stream.WriteDouble(value);
        stream.WriteTag('leaf', "");
        stream.WriteTag('nodn', "");
        stream.WriteInt(1);
        stream.WriteTag('rndx', "");
        stream.WriteInt(1);
        stream.WriteInt(1);
    }

private:
    SDegreesBox box;
};

class CSampleCenterIndex : public CStreamableObject {
public:
    explicit CSampleCenterIndex(const SDegreesBox& box) : cell(box) { }
    void WriteTags(CStream& stream) override
    {
        CStreamableObject::WriteTags(stream);
        stream.WriteTag('root', "");
        cell.WriteObject(stream);
    }

private:
    CSampleCenterCell cell;
};

void writeIndex(const SDegreesBox& box)
{
    bool written = false;
    {
        // The inner block destroys the stream before the check below, so it is no longer alive
        // when the exception is raised.
        CFileStream stream("database", "centerdb.qti", "wb", STag('indx'), false, kBinaryStream);
        if (stream.IsOpen()) {
            CSampleCenterIndex index(box);
            index.WriteObject(stream);
            written = true;
        }
    }
    if (!written) VRK_RAISE("Cannot write database\\centerdb.qti", gMsgFileWriteError);
}

} // namespace

void writeSampleCenterAreas()
{
    // With both fields on one latitude the outline spans 2 degrees from south to north, the index
    // cell 4.
    const SDegreesBox airspace = fieldsBox(kCenterMargin);
    writeOutlines(airspace);
    writeAttributes();
    writeIndex(fieldsBox(2.0 * kCenterMargin));
}
