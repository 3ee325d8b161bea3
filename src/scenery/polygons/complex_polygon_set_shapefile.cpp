// Shapefile import and export of polygon sets, and the attribute table that
// follows the polygons through clipping.
#include <cstring>

#include "foundation/streams/byte_order.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/polygons/esri_shape.h"
#include "foundation/archives/keg_file_stream.h"
#include "scenery/polygons/whole_file.h"

// Adds to the set without clearing it. Records are added as they are read, so a bad record later
// in the file raises with the earlier ones already in the set.
void CComplexPolygonSet::ImportShapefile(const char* name)
{
    std::string bytes;
    if (!kegReadWholeFile("", name, bytes)) VRK_RAISE_F(gMsgInternalError, "Could not load file %s", name);
    CShapeReader in(bytes, name);
    SShapeFileHeader mainFileHeader;
    mainFileHeader.Read(in);
    if (mainFileHeader.ShapeType != SHAPE_POLYGON) in.fail("mainFileHeader.ShapeType == SHAPE_POLYGON");
    // The format counts lengths in 16-bit words, the header included. A file with one closed
    // triangle has a 100-byte header and a 120-byte record, so FileLength is 110 and 110 * 2 - 100
    // = 120 bytes of records remain.
    int64_t byteCount = int64_t{mainFileHeader.FileLength} * 2 - kShapeHeaderBytes;
    if (byteCount > in.remaining()) in.fail("the file length in the header exceeds the file");
    SShapePolygon polygon;
    while (byteCount > 0) {
        SShapeRecordHeader mainFileRecordHeader;
        mainFileRecordHeader.Read(in);
        int32_t shapeType = 0;
        readShapeType(in, shapeType);
        // Every record, null or not, pays for its header and its 4-byte shape type here. That is
        // why the null branch can continue without a further deduction.
        byteCount -= kShapeRecordHeaderBytes + 4;
        // The content length covers the shape type, which is already read. For the triangle it is
        // 56 words, so 56 * 2 - 4 = 108 bytes are left for the polygon.
        const int64_t contentBytes = int64_t{mainFileRecordHeader.ContentLength} * 2 - 4;
        if (shapeType == SHAPE_NULL) {
            if (contentBytes != 0) in.fail("a null shape holds nothing but its type");
            continue;
        }
        if (shapeType != SHAPE_POLYGON)
            VRK_RAISE_F(gMsgUnexpectedError, "Bad shape file %s : shape type %d is not a polygon", name, shapeType);
        polygon.Read(in, contentBytes);
        // Read has refused any polygon whose Sizeof differs from contentBytes, so this deducts
        // exactly what the record declared.
        byteCount -= polygon.Sizeof();
        AddShapePolygon(polygon, mainFileRecordHeader.RecordNumber);
    }
    // A negative remainder means the last record ran past the length given in the header.
    if (byteCount != 0) in.fail("byteCount == 0");
}

// Turns each ring of the record into a polygon of its own. All of them carry the same record
// number, which ExportAttributes later uses to find their attribute row, so an outline and its
// hole both lead back to one row.
void CComplexPolygonSet::AddShapePolygon(const SShapePolygon& record, int32_t recordNumber)
{
    // Without parts there is no ring, whatever the points.
    if (record.NumParts <= 0 || record.Parts.size() < static_cast<size_t>(record.NumParts) + 1) return;
    const int32_t numPoints = std::min<int32_t>(record.NumPoints, static_cast<int32_t>(record.Points.size()));
    std::unique_ptr<CComplexPolygon> open;
    // Parts[0] is the start of the first ring, so the first ring end is Parts[1].
    // SShapePolygon::Read puts NumPoints after the last part, which closes the final ring too:
    // Parts {0, 5, 9} ends rings after points 4 and 8.
    size_t nextPart = 1;
    SVector previous;
    for (int32_t i = 0; i < numPoints; ++i) {
        // The shape's y becomes z, as the set lies in the x-z plane.
        const SVector point(record.Points[static_cast<size_t>(i)].x, 0.0, record.Points[static_cast<size_t>(i)].y);
        if (!open) {
            open = NewPolygon(this);
            open->recordIndex = recordNumber;
        }
        // True for the first point of the record, not of each ring. It also keeps previous from
        // being compared before a point has been stored in it.
        if (i == 0) {
            // A new vertex, but in sorted place so that the pool stays searchable.
            open->AppendVertex(InsertNewVertex(point));
        } else if (!(point.x == previous.x && point.y == previous.y && point.z == previous.z)) {
            open->AddVertex(point);
        }
        previous = point;
        if (nextPart < record.Parts.size() && i + 1 == record.Parts[nextPart]) {
            // The ring is complete; its closing point repeats the first.
            open->RemoveCloseVertices();
            // A ring left with fewer than 3 vertices has no area and is dropped without an error.
            if (open->GetVertexCount() > 2) AddPolygon(*open, 500);
            open.reset();
            ++nextPart;
        }
    }
}

// Collects all records in memory first, because the header that precedes them needs their total
// length and joint bounding box. An empty set still gives a file, with the header's box left at
// its initial values.
void CComplexPolygonSet::ExportShapefile(const char* name, bool attributes)
{
    const std::string mainName = shapeFileName(name, ".shp");
    std::string records;
    SShapeFileHeader header;
    int64_t offset = kShapeHeaderBytes;
    int32_t recordNumber = 0;
    SShapePolygon shape;
    for (const auto& polygon : polygonList) {
        polygon->ToShapePolygon(shape);
        // The number is raised only further down, so 0 marks the first polygon, whose box starts
        // the joint one. Records are thus numbered from 1 in list order, whatever recordIndex the
        // polygons carry.
        if (recordNumber == 0) {
            header.Xmin = shape.box.Xmin;
            header.Ymin = shape.box.Ymin;
            header.Xmax = shape.box.Xmax;
            header.Ymax = shape.box.Ymax;
        } else {
            header.Xmin = std::min(header.Xmin, shape.box.Xmin);
            header.Ymin = std::min(header.Ymin, shape.box.Ymin);
            header.Xmax = std::max(header.Xmax, shape.box.Xmax);
            header.Ymax = std::max(header.Ymax, shape.box.Ymax);
        }
        SShapeRecordHeader recordHeader;
        recordHeader.RecordNumber = ++recordNumber;
        // Sizeof leaves out the 4-byte shape type, so it is added before halving to words: (108 +
        // 4) / 2 = 56 for a closed triangle.
        recordHeader.ContentLength = static_cast<int32_t>((shape.Sizeof() + 4) / 2);
        recordHeader.Write(records);
        writeShapeType(records, SHAPE_POLYGON);
        shape.Write(records);
        offset += kShapeRecordHeaderBytes + 4 + shape.Sizeof();
    }
    header.FileLength = static_cast<int32_t>(offset / 2);
    header.ShapeType = SHAPE_POLYGON;
    std::string out;
    header.Write(out);
    out += records;
    if (!writeWholeFile("", mainName.c_str(), out)) VRK_RAISE_F(gMsgInternalError, "Could not open file %s", name);
    // The index and the attribute table are both built by reading the main file back, so they must
    // come after it is written.
    buildShapeIndex(name);
    if (attributes) buildShapeAttributes(name);
}

// Writes one attribute row per polygon, in list order, copied from the source table by
// recordIndex. The rows match the records of ExportShapefile as long as the list does not change
// between the two calls. Polygons that share a recordIndex each get a copy of the same row.
void CComplexPolygonSet::ExportAttributes(const char* sourceName, const char* name)
{
    if (!std::strrchr(name, '.')) VRK_RAISE_F(gMsgInternalError, "ExportAttributes - ptr != NULL : %s has no extension", name);
    const std::string newName = shapeFileName(name, ".dbf");
    std::string source;
    if (!kegReadWholeFile("", sourceName, source)) VRK_RAISE("Can't open original DBF file", gMsgFileReadError);

    // The source table: its header (field descriptors and terminator included)
    // runs to the header size at byte 8; the records follow, each of the
    // record size at byte 10.
    auto refuse = [sourceName](const char* what) {
        VRK_RAISE_F(gMsgUnexpectedError, "Bad attribute file %s : %s", sourceName, what);
    };
    // The fixed part of the header must be there before the fields at bytes 4 to 11 are read.
    if (source.size() < 32) refuse("the header is cut short");
    const auto* bytes = reinterpret_cast<const uint8_t*>(source.data());
    const uint32_t recordCount = loadLE32(bytes + 4);
    const uint16_t headerSize = loadLE16(bytes + 8);
    const uint16_t recordSize = loadLE16(bytes + 10);
    if (headerSize < 32 || headerSize > source.size()) refuse("the header size does not fit the file");
    if (recordSize == 0) refuse("the record size is 0");
    // Worked out in 64 bits, since a 32-bit count times a 16-bit size can exceed 32 bits.
    if (uint64_t{headerSize} + uint64_t{recordCount} * recordSize > source.size())
        refuse("the records do not fit the file");

    // The column layout is kept byte for byte; only the record count at bytes 4 to 7 is replaced.
    std::string out(source.data(), headerSize);
    uint8_t count[4];
    storeLE32(count, static_cast<uint32_t>(polygonList.size()));
    out.replace(4, 4, reinterpret_cast<const char*>(count), 4);
    for (const auto& polygon : polygonList) {
        // Record numbers start at 1 and rows at 0. A recordIndex of 0 gives -1 and is refused, and
        // the message shows the row number, not the record number.
        const int64_t i = int64_t{polygon->recordIndex} - 1;
        if (i < 0 || i >= int64_t{recordCount})
            VRK_RAISE_F(gMsgInternalError, "Polygon %lld has a bad record index", static_cast<long long>(i));
        // With a 65-byte header and 11-byte rows, recordIndex 3 gives i = 2 and copies 11 bytes
        // from offset 65 + 22 = 87.
        out.append(source, headerSize + static_cast<size_t>(i) * recordSize, recordSize);
    }
    // The dBASE end-of-file mark; whatever follows the last row in the source is not copied.
    out += '\x1A';
    if (!writeWholeFile("", newName.c_str(), out)) VRK_RAISE("Can't open new DBF file", gMsgFileWriteError);
}
