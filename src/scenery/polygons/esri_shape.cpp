/*
 * Reads and writes shapefile data in memory and derives the index and attribute files from a
 * finished main file. Input goes through a reader that holds a position and raises when a read
 * would pass the end, so the structures only check values against each other. Output is appended
 * to a string and written to disk whole. The format mixes byte orders, and its lengths and offsets
 * count 16-bit words, so they are halved or doubled wherever they meet byte counts.
 */
#include "scenery/polygons/esri_shape.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/streams/byte_order.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/archives/keg_file_stream.h"
#include "scenery/polygons/polygon_check.h"
#include "scenery/polygons/whole_file.h"

CShapeReader::CShapeReader(const std::string& bytes, std::string fileName)
    : mBytes(bytes), mFileName(std::move(fileName))
{
}

void CShapeReader::fail(const char* check) const
{
    VRK_RAISE_F(gMsgUnexpectedError, "Bad shape file %s : %s", mFileName.c_str(), check);
}

void CShapeReader::readExactly(void* buffer, size_t size, size_t count)
{
    // Sizes come from the file: compare without overflowing.
    if (size != 0 && count > static_cast<size_t>(remaining()) / size)
        VRK_RAISE_F(gMsgInternalError, "Could not read whole amount from %s", mFileName.c_str());
    // Cannot overflow after the check above: with 10 bytes remaining and a size of 4, a count
    // above 2 has already been refused.
    const size_t bytes = size * count;
    if (bytes > 0) std::memcpy(buffer, mBytes.data() + mPosition, bytes);
    mPosition += static_cast<int64_t>(bytes);
}

int32_t CShapeReader::readBig32()
{
    uint32_t value = 0;
    uint8_t bytes[4];
    readExactly(bytes, 4, 1);
    // Loading as little-endian and then swapping gives the big-endian value on any host. The bytes
    // 00 00 27 0A load as 0x0A270000 and swap to 0x270A, which is 9994.
    value = loadLE32(bytes);
    swapBytes32(&value);
    return static_cast<int32_t>(value);
}

int32_t CShapeReader::readLittle32()
{
    uint8_t bytes[4];
    readExactly(bytes, 4, 1);
    return static_cast<int32_t>(loadLE32(bytes));
}

double CShapeReader::readDouble()
{
    uint8_t bytes[8];
    readExactly(bytes, 8, 1);
    return loadLEDouble(bytes);
}

void CShapeReader::skip(int64_t count)
{
    // A negative count would move the position backwards, so it is refused like one that runs past
    // the end.
    if (count < 0 || count > remaining())
        VRK_RAISE_F(gMsgInternalError, "Could not read whole amount from %s", mFileName.c_str());
    mPosition += count;
}

void writeExactly(std::string& out, const void* buffer, size_t size, size_t count)
{
    out.append(static_cast<const char*>(buffer), size * count);
}

void writeBig32(std::string& out, int32_t value)
{
    uint32_t swapped = static_cast<uint32_t>(value);
    swapBytes32(&swapped);
    uint8_t bytes[4];
    storeLE32(bytes, swapped);
    writeExactly(out, bytes, 4, 1);
}

void writeLittle32(std::string& out, int32_t value)
{
    uint8_t bytes[4];
    storeLE32(bytes, static_cast<uint32_t>(value));
    writeExactly(out, bytes, 4, 1);
}

void writeDouble(std::string& out, double value)
{
    uint64_t bits;
    // Copying the bits into an integer lets storeLE64 fix the byte order without reading the
    // double through a pointer of another type.
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t bytes[8];
    storeLE64(bytes, bits);
    writeExactly(out, bytes, 8, 1);
}

void readShapeType(CShapeReader& in, int32_t& type) { type = in.readLittle32(); }
void writeShapeType(std::string& out, int32_t type) { writeLittle32(out, type); }

// The file code, the reserved words and the file length are big-endian; everything from the
// version on is little-endian. The order of the reads is the file layout and must match Write.
void SShapeFileHeader::Read(CShapeReader& in)
{
    FileCode = in.readBig32();
    for (int32_t& value : Reserved) value = in.readBig32();
    FileLength = in.readBig32();
    Version = in.readLittle32();
    if (Version != kShapeVersion) in.fail("Version == 1000");
    ShapeType = in.readLittle32();
    for (double* value : {&Xmin, &Ymin, &Xmax, &Ymax, &Zmin, &Zmax, &Mmin, &Mmax}) *value = in.readDouble();
    // Tested after the version, so a file of another kind is usually refused with the version
    // message.
    if (FileCode != kShapeFileCode) in.fail("FileCode == 9994");
}

// FileLength, ShapeType and the box must be filled in by the caller first; nothing here derives
// them.
void SShapeFileHeader::Write(std::string& out) const
{
    ZAV_POLYGON_CHECK(FileCode == kShapeFileCode, "FileCode == 9994");
    writeBig32(out, FileCode);
    for (int32_t value : Reserved) writeBig32(out, value);
    writeBig32(out, FileLength);
    writeLittle32(out, Version);
    writeLittle32(out, ShapeType);
    for (double value : {Xmin, Ymin, Xmax, Ymax, Zmin, Zmax, Mmin, Mmax}) writeDouble(out, value);
}

// Takes both numbers as they come. The callers check the length: walkRecords refuses a negative
// one, and ImportShapefile compares it with the size of the shape.
void SShapeRecordHeader::Read(CShapeReader& in)
{
    RecordNumber = in.readBig32();
    ContentLength = in.readBig32();
}

void SShapeRecordHeader::Write(std::string& out) const
{
    writeBig32(out, RecordNumber);
    writeBig32(out, ContentLength);
}

void SShapeBox::Read(CShapeReader& in)
{
    Xmin = in.readDouble();
    Ymin = in.readDouble();
    Xmax = in.readDouble();
    Ymax = in.readDouble();
}

void SShapeBox::Write(std::string& out) const
{
    for (double value : {Xmin, Ymin, Xmax, Ymax}) writeDouble(out, value);
}

// The box takes 32 bytes, the two counts 4 each, every part 4 and every point 16; the shape type
// is not included. One part with 4 points gives 32 + 8 + 4 + 64 = 108. It goes by the counts, not
// the vectors, so the extra entry that Read adds to Parts does not change it.
int64_t SShapePolygon::Sizeof() const { return 32 + 4 + 4 + 4 * int64_t{NumParts} + 16 * int64_t{NumPoints}; }

void SShapePolygon::Read(CShapeReader& in, int64_t contentBytes)
{
    // ImportShapefile reuses one object for all records, so the previous record's parts and points
    // must go first.
    Parts.clear();
    Points.clear();
    box.Read(in);
    NumParts = in.readLittle32();
    // Both counts must be known to be non-negative before Sizeof is used: a negative one could
    // cancel against the other and still give a plausible size.
    if (NumParts < 0) in.fail("NumParts >= 0");
    NumPoints = in.readLittle32();
    if (NumPoints < 0) in.fail("NumPoints >= 0");
    // The counts must fit the record and the file before anything is allocated.
    if (Sizeof() != contentBytes) in.fail("polygon.Sizeof() + sizeof(Integer) == mainFileRecordHeader.ContentLength * 2");
    if (Sizeof() - 44 > in.remaining()) in.fail("the polygon's points lie beyond the end of the file");
    // One entry more than the file holds, for the end mark set after the loop.
    Parts.resize(static_cast<size_t>(NumParts) + 1);
    for (int32_t i = 0; i < NumParts; ++i) {
        Parts[static_cast<size_t>(i)] = in.readLittle32();
        // Starting from -1 lets the first part begin at 0. Strictly increasing starts below
        // NumPoints leave every ring at least one point: with 9 points, {0, 5} passes while {0, 0}
        // and {0, 9} are refused.
        const int32_t previous = i == 0 ? -1 : Parts[static_cast<size_t>(i) - 1];
        if (i == 0 && Parts[0] != 0) in.fail("Parts[0] == 0");
        if (Parts[static_cast<size_t>(i)] <= previous) in.fail("the Parts entries increase");
        if (Parts[static_cast<size_t>(i)] >= NumPoints) in.fail("Parts[i] < NumPoints");
    }
    // Makes the end of ring i always Parts[i + 1], the last ring included; AddShapePolygon relies
    // on it.
    Parts[static_cast<size_t>(NumParts)] = NumPoints;
    Points.resize(static_cast<size_t>(NumPoints));
    for (SShapePoint& point : Points) {
        point.x = in.readDouble();
        point.y = in.readDouble();
        // An infinite point would turn the ring's orientation and the export.
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) in.fail("a coordinate is not finite");
    }
}

// The counts must agree with the vectors, as Sizeof and thus the record lengths go by the counts
// alone. The end mark in Parts lies beyond NumParts and is not written.
void SShapePolygon::Write(std::string& out) const
{
    box.Write(out);
    writeLittle32(out, NumParts);
    writeLittle32(out, NumPoints);
    for (int32_t i = 0; i < NumParts && static_cast<size_t>(i) < Parts.size(); ++i) writeLittle32(out, Parts[static_cast<size_t>(i)]);
    for (int32_t i = 0; i < NumPoints && static_cast<size_t>(i) < Points.size(); ++i) {
        writeDouble(out, Points[static_cast<size_t>(i)].x);
        writeDouble(out, Points[static_cast<size_t>(i)].y);
    }
}

// Each entry takes 8 bytes, with both the offset and the length in 16-bit words.
void SShapeIndexRecord::Write(std::string& out) const
{
    writeBig32(out, Offset);
    writeBig32(out, ContentLength);
}

// Replaces what follows the last dot, or appends when there is none: "a.b.shp" becomes "a.b.shx"
// and "a" becomes "a.shx".
std::string shapeFileName(const char* name, const char* extension)
{
    std::string result(name);
    const size_t dot = result.rfind('.');
    if (dot != std::string::npos) result.erase(dot);
    return result + extension;
}

namespace {

// The main file of `name`, read whole.
std::string readMainFile(const char* name, std::string& mainName)
{
    // Also handed back to the caller, which needs the full name for its error messages.
    mainName = shapeFileName(name, ".shp");
    std::string bytes;
    if (!kegReadWholeFile("", mainName.c_str(), bytes))
        VRK_RAISE_F(gMsgInternalError, "Could not load file %s", mainName.c_str());
    return bytes;
}

void writeFileOrRaise(const std::string& fileName, const std::string& bytes)
{
    if (!writeWholeFile("", fileName.c_str(), bytes))
        VRK_RAISE_F(gMsgInternalError, "Could not open file %s", fileName.c_str());
}

// Walks the records of a main file, handing each header to `visit`; the
// record contents are skipped.
template <typename Visit>
SShapeFileHeader walkRecords(const std::string& bytes, const std::string& mainName, Visit visit)
{
    CShapeReader in(bytes, mainName);
    SShapeFileHeader header;
    header.Read(in);
    int64_t bytesIn = int64_t{header.FileLength} * 2 - kShapeHeaderBytes;
    int64_t offset = kShapeHeaderBytes;
    while (bytesIn > 0) {
        SShapeRecordHeader record;
        record.Read(in);
        if (record.ContentLength < 0) in.fail("ContentLength >= 0");
        // Skipping before the visit means that visit only sees records whose contents lie wholly
        // within the file.
        in.skip(int64_t{record.ContentLength} * 2);
        // The offset is that of the record header, in bytes. After a first record of 56 words at
        // offset 100, the next lies at 100 + 8 + 112 = 220.
        visit(record, offset);
        offset += kShapeRecordHeaderBytes + int64_t{record.ContentLength} * 2;
        bytesIn -= kShapeRecordHeaderBytes + int64_t{record.ContentLength} * 2;
    }
    // The records must end exactly where the header's length says; a negative rest means the last
    // one ran over.
    if (bytesIn != 0) in.fail("bytesIn == 0");
    return header;
}

}  // namespace

// The index repeats the main file's header, box and shape type included, with only the file length
// changed. The main file must therefore be complete on disk before this runs.
void buildShapeIndex(const char* name)
{
    std::string mainName;
    const std::string bytes = readMainFile(name, mainName);
    std::string records;
    int32_t lastNumber = 0;
    SShapeFileHeader header = walkRecords(bytes, mainName, [&](const SShapeRecordHeader& record, int64_t offset) {
        SShapeIndexRecord entry;
        // The index counts in words: the records at bytes 100 and 220 get the offsets 50 and 110.
        entry.Offset = static_cast<int32_t>(offset / 2);
        entry.ContentLength = record.ContentLength;
        entry.Write(records);
        lastNumber = record.RecordNumber;
    });
    // The last record number stands for the number of entries, which relies on records numbered 1
    // to n, as ExportShapefile numbers them. Two records give (100 + 16) / 2 = 58 words.
    header.FileLength = static_cast<int32_t>((kShapeHeaderBytes + int64_t{8} * lastNumber) / 2);
    std::string out;
    header.Write(out);
    out += records;
    writeFileOrRaise(shapeFileName(name, ".shx"), out);
}

// Builds a table with a single numeric ID column, one row per record of the main file. The ID is
// the record number less 1, so the first record of an exported file gets 0.
void buildShapeAttributes(const char* name)
{
    std::string mainName;
    const std::string bytes = readMainFile(name, mainName);
    std::string records;
    uint32_t count = 0;
    walkRecords(bytes, mainName, [&](const SShapeRecordHeader& record, int64_t) {
        char field[32];
        // The leading space is the dBASE flag for a row that is not deleted. The number is
        // right-aligned to kShapeIdWidth, so a row takes the 1 + kShapeIdWidth bytes declared in
        // the header.
        std::snprintf(field, sizeof field, " %*d", kShapeIdWidth, record.RecordNumber - 1);
        records += field;
        ++count;
    });

    // dBASE III: version 3, last update 1999-02-10, the record count, the
    // header size (header, one descriptor, terminator) and the record size
    // (deletion flag and the field).
    uint8_t header[32] = {3, 99, 2, 10};
    storeLE32(header + 4, count);
    storeLE16(header + 8, 32 + 32 + 1);
    storeLE16(header + 10, 1 + kShapeIdWidth);
    // A dBASE field descriptor holds the name from byte 0, the type at 11 (N for numeric), the
    // width at 16 and the number of decimals at 17.
    uint8_t field[32] = {'I', 'D'};
    field[11] = 'N';
    field[16] = kShapeIdWidth;
    field[17] = 0;

    std::string out;
    writeExactly(out, header, sizeof header, 1);
    writeExactly(out, field, sizeof field, 1);
    // Ends the list of field descriptors and is the last of the 32 + 32 + 1 header bytes, so the
    // rows start right after it.
    out += '\x0D';
    out += records;
    out += '\x1A';
    writeFileOrRaise(shapeFileName(name, ".dbf"), out);
}
