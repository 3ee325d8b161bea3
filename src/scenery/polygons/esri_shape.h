#pragma once
// ESRI shapefile records as polygon sets exchange them with GIS tools: the
// main file header (also the index file's), record headers, polygon shapes
// and null shapes, the index file and a one-column dBASE attribute table.
// Integers are 32-bit, doubles 64-bit IEEE; the header's first seven ints, the
// record headers and the index records are big-endian, all else little-endian.
//
// Files are read whole into memory and parsed with CShapeReader, which refuses
// (VRK_WinException naming the file) any count or size that does not fit the
// bytes there; files are written whole into memory and then to disk.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t SHAPE_NULL = 0;
inline constexpr int32_t SHAPE_POLYGON = 5;
inline constexpr int32_t kShapeFileCode = 9994;
inline constexpr int32_t kShapeVersion = 1000;
inline constexpr int32_t kShapeHeaderBytes = 100;
inline constexpr int32_t kShapeRecordHeaderBytes = 8;

// The bytes of one shapefile being read, front to back.
class CShapeReader {
public:
    CShapeReader(const std::string& bytes, std::string fileName);

    // Copies count items of size bytes; "Could not read whole amount" when
    // fewer are there.
    void readExactly(void* buffer, size_t size, size_t count);
    int32_t readBig32();
    int32_t readLittle32();
    double readDouble();
    void skip(int64_t count);
    int64_t position() const { return mPosition; }
    int64_t remaining() const { return static_cast<int64_t>(mBytes.size()) - mPosition; }
    int64_t size() const { return static_cast<int64_t>(mBytes.size()); }
    const std::string& fileName() const { return mFileName; }
    // Refuses the file: a content check that does not hold.
    [[noreturn]] void fail(const char* check) const;

private:
    const std::string& mBytes;
    std::string mFileName;
    int64_t mPosition = 0;
};

void writeExactly(std::string& out, const void* buffer, size_t size, size_t count);
void writeBig32(std::string& out, int32_t value);
void writeLittle32(std::string& out, int32_t value);
void writeDouble(std::string& out, double value);
void readShapeType(CShapeReader& in, int32_t& type);
void writeShapeType(std::string& out, int32_t type);

struct SShapeFileHeader {
    int32_t FileCode = kShapeFileCode;  // big
    int32_t Reserved[5] = {};           // big
    int32_t FileLength = 0;             // big, in 16-bit words
    int32_t Version = kShapeVersion;
    int32_t ShapeType = SHAPE_POLYGON;
    double Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
    double Zmin = 0, Zmax = 0, Mmin = 0, Mmax = 0;

    void Read(CShapeReader& in);
    void Write(std::string& out) const;
};

struct SShapeRecordHeader {
    int32_t RecordNumber = 0;   // big, from 1
    int32_t ContentLength = 0;  // big, 16-bit words after the record header

    void Read(CShapeReader& in);
    void Write(std::string& out) const;
};

struct SShapeBox {
    double Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;

    void Read(CShapeReader& in);
    void Write(std::string& out) const;
};

struct SShapePoint {
    double x = 0, y = 0;
};

struct SShapePolygon {
    SShapeBox box;
    int32_t NumParts = 0;
    int32_t NumPoints = 0;
    // Each ring's first point; one extra entry, NumPoints, ends the last ring.
    std::vector<int32_t> Parts;
    std::vector<SShapePoint> Points;

    // Bytes of the shape after its type: 44 + 4 NumParts + 16 NumPoints.
    int64_t Sizeof() const;
    // Reads a shape whose record holds `contentBytes` bytes after the record
    // header (its type already read): the counts must fit them and the file,
    // Parts must start at 0, strictly increase and stay below NumPoints, and
    // no coordinate may be NaN.
    void Read(CShapeReader& in, int64_t contentBytes);
    void Write(std::string& out) const;
};

struct SShapeIndexRecord {
    int32_t Offset = 0;         // big, 16-bit words from the file's start
    int32_t ContentLength = 0;  // big

    void Write(std::string& out) const;
};

// The name with the text after its last '.' replaced by the extension (".shx"),
// or the extension appended when the name has no '.'.
std::string shapeFileName(const char* name, const char* extension);
// Writes the .shx of the main file `name` from its records.
void buildShapeIndex(const char* name);
// Writes the .dbf of the main file `name`: one "ID" column holding each
// record's 0-based number.
void buildShapeAttributes(const char* name);

// The dBASE "ID" column: numeric, 10 characters, no decimals.
inline constexpr int kShapeIdWidth = 10;
