/*
 * Reads, filters, cuts and rewrites shoreline files, which are runs of a header followed by its
 * points, stored as big-endian integers in millionths of a degree. CShorelineInput holds a whole
 * file in memory and CShorelineOutput writes one; the simple passes copy records from one to the
 * other, while ReadShorelineFile turns them into ground polygons. The meridian split and the
 * half-plane clips share CShorelineCutter, which cuts one outline into closed pieces. Larger jobs
 * chain passes through fixed file names in the coast folder, so their steps depend on order and
 * must not run side by side.
 */
#include "scenery/ground/shoreline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_support.h"
#include "foundation/math/math_util.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/ground_util.h"
#include "platform/path.h"
#include "scenery/ground/ground_type.h"
#include "scenery/polygons/polygon_clip.h"

// Raised by the WriteShorelinePoint that takes doubles, including for the cutter's crossings, but
// not by CShorelineOutput::WritePoint. ClipShorelineToRectangle zeroes it per polygon and takes it
// as the point count, so no other point may be written through that function in between.
int32_t gShorelineWrittenVertices = 0;

namespace {

constexpr const char* kCoast = "coast";
constexpr const char* kMsgCannotRead = "A file could not be opened for reading.";
constexpr const char* kMsgCannotWrite = "A file could not be opened for writing.";
// In millionths of a degree. The first polygon of a file is read with the 270 degree threshold and
// later ones with 180: in a crossing polygon, 200 degrees stays 200 in the first but becomes -160
// in a later one.
constexpr int32_t kFirstThreshold = 270000000;
constexpr int32_t kLaterThreshold = 180000000;

int32_t get32(const unsigned char* p)
{
    // Assembled as unsigned, so a high top byte does not shift into a sign bit; FF FF FF FE gives
    // -2.
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

int16_t get16(const unsigned char* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

void put32(unsigned char* p, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    p[0] = static_cast<unsigned char>(u >> 24);
    p[1] = static_cast<unsigned char>(u >> 16);
    p[2] = static_cast<unsigned char>(u >> 8);
    p[3] = static_cast<unsigned char>(u);
}

void put16(unsigned char* p, int16_t value)
{
    const auto u = static_cast<uint16_t>(value);
    p[0] = static_cast<unsigned char>(u >> 8);
    p[1] = static_cast<unsigned char>(u);
}

void encodeHeader(const SShorelineHeader& h, unsigned char* p)
{
    // The order and offsets must match NextHeader: eight 32-bit fields at 0 to 28, then two 16-bit
    // fields at 32 and 34, 36 bytes in all.
    const int32_t fields[] = {h.id, h.n, h.level, h.west, h.east, h.south, h.north, h.area};
    for (int i = 0; i < 8; ++i) put32(p + 4 * i, fields[i]);
    put16(p + 32, h.greenwich);
    put16(p + 34, h.source);
}

// A whole file of the coast folder, from a mounted archive or the disk. A name
// that would lead out of the folder is not found.
void readCoastFile(const char* name, std::string& bytes)
{
    if (!platform::isConfinedName(name) || !kegReadWholeFile(kCoast, name, bytes))
        VRK_RAISE_F(kMsgCannotRead, "File not found %s", name);
}

// A check on a file's content failed: the file and the check are named.
[[noreturn]] void failShorelineCheck(const char* name, const char* expression)
{
    VRK_RAISE_F(gMsgInternalError, "Shoreline file %s: check failed: %s", name, expression);
}

// A whole shoreline file in memory, read header by header and point by point.
class CShorelineInput {
public:
    explicit CShorelineInput(const char* name) : name_(name)
    {
        readCoastFile(name, bytes_);
    }

    // False at a clean end of the file; a header cut short is a read error.
    bool NextHeader(SShorelineHeader& h, const char* readError)
    {
        if (pos_ == bytes_.size()) return false;
        if (bytes_.size() - pos_ < kShorelineHeaderBytes) Fail(readError);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + pos_);
        h.id = get32(p);
        h.n = get32(p + 4);
        h.level = get32(p + 8);
        h.west = get32(p + 12);
        h.east = get32(p + 16);
        h.south = get32(p + 20);
        h.north = get32(p + 24);
        h.area = get32(p + 28);
        h.greenwich = get16(p + 32);
        h.source = get16(p + 34);
        pos_ += kShorelineHeaderBytes;
        // Points the file cannot hold are refused before anything is made for them.
        if (h.n > 0 && static_cast<size_t>(h.n) > (bytes_.size() - pos_) / 8) Fail(readError);
        // A zero or negative n passes the check above; the reading loops then run no times and the
        // next header follows at once.
        return true;
    }

    void ReadPoint(int32_t& x, int32_t& y, const char* readError)
    {
        // pos_ does not pass the end of the bytes, so this subtraction cannot wrap below zero.
        if (bytes_.size() - pos_ < 8) Fail(readError);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + pos_);
        x = get32(p);
        y = get32(p + 4);
        pos_ += 8;
    }

    [[noreturn]] void FailCheck(const char* expression) const { failShorelineCheck(name_.c_str(), expression); }

    [[noreturn]] void Fail(const char* message) const { VRK_RAISE(message, gMsgInternalError); }

    const char* Name() const { return name_.c_str(); }

private:
    std::string name_;
    std::string bytes_;
    size_t pos_ = 0;
};

// Owns the open file and closes it on destruction. The constructor raises an error instead of
// leaving a null file, so the write methods use file_ unchecked. Mode "wb" replaces an existing
// file and "ab" adds to its end.
class CShorelineOutput {
public:
    CShorelineOutput(const char* name, const char* mode)
    {
        const std::string path = std::string(kCoast) + "\\" + name;
        file_ = platform::isConfinedName(name) ? kegOpenDisk(path.c_str(), mode) : nullptr;
        if (!file_) VRK_RAISE_F(kMsgCannotWrite, "File not found %s", name);
    }
    ~CShorelineOutput()
    {
        if (file_) std::fclose(file_);
    }
    CShorelineOutput(const CShorelineOutput&) = delete;
    CShorelineOutput& operator=(const CShorelineOutput&) = delete;

    FILE* get() const { return file_; }

    void Write(const void* bytes, size_t size, const char* writeError)
    {
        if (std::fwrite(bytes, 1, size, file_) != size) VRK_RAISE(writeError, gMsgInternalError);
    }
    void WriteHeader(const SShorelineHeader& h, const char* writeError)
    {
        unsigned char bytes[kShorelineHeaderBytes];
        encodeHeader(h, bytes);
        Write(bytes, sizeof bytes, writeError);
    }
    void WritePoint(int32_t x, int32_t y, const char* writeError)
    {
        unsigned char bytes[8];
        put32(bytes, x);
        put32(bytes + 4, y);
        Write(bytes, sizeof bytes, writeError);
    }

private:
    FILE* file_ = nullptr;
};

// Longitude in degrees of a stored x: a crossing polygon's points beyond the
// threshold lie west of longitude 0.
double pointLongitude(int32_t x, const SShorelineHeader& h, int32_t threshold)
{
    double longitude = x * 1e-6;
    // Stored 359000000 becomes -1 degree, which keeps an outline around longitude 0 continuous; a
    // value equal to the threshold is left as it is.
    if (h.greenwich != 0 && x > threshold) longitude -= 360.0;
    return longitude;
}

// Saturating: crossings computed from damaged files may lie far out.
int32_t toMicroDegrees(double degrees) { return TruncateToInt32(degrees * 1000000.0); }

}  // namespace

void WriteShorelineHeader(FILE* file, const SShorelineHeader& header)
{
    unsigned char bytes[kShorelineHeaderBytes];
    encodeHeader(header, bytes);
    if (std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes)
        VRK_RAISE("Error writing file header", gMsgInternalError);
}

// Takes degrees. With wrap set, a negative longitude is stored in the 0 to 360 form, so -1 is
// written as 359000000, the reverse of what pointLongitude does.
void WriteShorelinePoint(FILE* file, double x, double z, bool wrap)
{
    if (x < 0 && wrap) x += 360.0;
    unsigned char bytes[8];
    put32(bytes, toMicroDegrees(x));
    put32(bytes + 4, toMicroDegrees(z));
    if (std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes)
        VRK_RAISE("Error writing file vertex", gMsgInternalError);
    ++gShorelineWrittenVertices;
}

// Refuses a point at exactly 0, 0 before anything is written; the cutter uses this for the
// crossings of a half-plane clip. Longitudes are not wrapped here.
void WriteShorelineCheckedPoint(FILE* file, double x, double z, const char* fileName)
{
    if (x == 0 && z == 0) failShorelineCheck(fileName, "p.x != 0 || p.y != 0");
    WriteShorelinePoint(file, x, z, false);
}

void WriteShorelinePoint(FILE* file, const SVector& vertex, bool wrap) { WriteShorelinePoint(file, vertex.x, vertex.z, wrap); }

// Takes arc seconds, unlike the overload above, which expects degrees: x = 36000 is 10 degrees and
// is stored as 10000000.
void WriteShorelineVertex(FILE* file, const SVector& vertex, bool wrap)
{
    WriteShorelinePoint(file, vertex.x / 3600.0, vertex.z / 3600.0, wrap);
}

// Hands each polygon to the visitor in arc seconds, longitude in x and latitude in z. The point
// vector is reused for the next polygon, so a visitor must copy what it wants to keep.
void WalkShorelineFile(const char* name, const ShorelinePolygonVisitor& visit)
{
    CShorelineInput in(name);
    int32_t threshold = kFirstThreshold;
    SShorelineHeader h;
    std::vector<SVector> points;
    while (in.NextHeader(h, kShorelineReadError)) {
        points.clear();
        for (int32_t i = 0; i < h.n; ++i) {
            int32_t x = 0, y = 0;
            in.ReadPoint(x, y, kShorelineReadError);
            points.emplace_back(pointLongitude(x, h, threshold) * 3600.0, 0.0, y * 1e-6 * 3600.0);
        }
        visit(h, points);
        // Changed after the first header, even when that polygon had no points.
        threshold = kLaterThreshold;
    }
}

void CGroundTypePolygonSet::ReadShorelineFile(const char* name)
{
    // The old contents go before the file is opened, so a failure leaves the set empty or holding
    // only the polygons finished so far, not yet sorted.
    DeleteAll();
    WalkShorelineFile(name, [this, name](const SShorelineHeader& h, const std::vector<SVector>& points) {
        if (h.level <= 0) failShorelineCheck(name, "h.level > 0");
        std::unique_ptr<CGroundTypePolygon> polygon;
        try {
            polygon = std::make_unique<CGroundTypePolygon>(this);
        } catch (const std::bad_alloc&) {
            VRK_RAISE("No memory for new coastline polygon", gMsgOutOfMemory);
        }
        polygon->level = h.level;
        // Levels alternate between land and water, 1 and 3 being land; a level above 4 raises an
        // error.
        if (h.level == 1 || h.level == 3) {
            polygon->type = kGroundDirt;
        } else if (h.level == 2 || h.level == 4) {
            polygon->type = kGroundWater;
        } else {
            VRK_RAISE("Illegal coastline level",
                      "An unexpected error has occurred.  The requested action cannot be completed.");
        }
        // Appended as they come: a shoreline has millions of points, and
        // the pool is sorted once at the end.
        for (const SVector& point : points) polygon->AppendPoolVertex(AddVertex(point, true));
        polygonList.push_back(std::move(polygon));
    });
    if (!Sorted()) Sort();
}

// Keeps or drops whole polygons by the box in their header; nothing is cut, so a kept outline may
// reach far outside the region. The two corners may be given in either order.
void ExtractShorelineRegion(const char* input, const char* output, const SVector& corner, const SVector& opposite)
{
    CShorelineInput in(input);
    CShorelineOutput out(output, "wb");
    // SPosition takes latitude first, so z comes before x here; the corners are in arc seconds.
    const SPosition askMin(std::min(corner.z, opposite.z), std::min(corner.x, opposite.x), 0.0);
    const SPosition askMax(std::max(corner.z, opposite.z), std::max(corner.x, opposite.x), 0.0);
    SShorelineHeader h;
    while (in.NextHeader(h, "gshhs:  Error reading vertex.")) {
        // The factor turns millionths of a degree into arc seconds: 10000000 becomes 36000.
        const SPosition boxMin(h.south * 3600e-6, h.west * 3600e-6, 0.0);
        const SPosition boxMax(h.north * 3600e-6, h.east * 3600e-6, 0.0);
        const bool keep = rectanglesOverlap(boxMin, boxMax, askMin, askMax);
        if (keep) out.WriteHeader(h, "gshhs:  Error writing header.");
        for (int32_t i = 0; i < h.n; ++i) {
            int32_t x = 0, y = 0;
            // Points of a dropped polygon are read as well, since that is what moves the input on
            // to the next header.
            in.ReadPoint(x, y, "gshhs:  Error reading vertex.");
            if (keep) out.WritePoint(x, y, "gshhs:  Error writing vertex.");
        }
    }
}

// Sorts polygons by the greenwich field and copies headers and points unchanged. Both outputs are
// created even when one receives nothing.
void SplitShorelineByGreenwich(const char* input, const char* crossing, const char* other)
{
    CShorelineInput in(input);
    CShorelineOutput crossingOut(crossing, "wb");
    CShorelineOutput otherOut(other, "wb");
    SShorelineHeader h;
    while (in.NextHeader(h, "gshhs:  Error reading vertex.")) {
        CShorelineOutput& out = h.greenwich != 0 ? crossingOut : otherOut;
        out.WriteHeader(h, "gshhs:  Error writing header.");
        for (int32_t i = 0; i < h.n; ++i) {
            int32_t x = 0, y = 0;
            in.ReadPoint(x, y, "gshhs:  Error reading vertex.");
            out.WritePoint(x, y, "gshhs:  Error writing vertex.");
        }
    }
}

void ShiftShorelineLongitudes(const char* input, const char* output, int mode)
{
    CShorelineInput in(input);
    CShorelineOutput out(output, "wb");
    SShorelineHeader h;
    while (in.NextHeader(h, "gshhs:  Error reading vertex.")) {
        out.WriteHeader(h, "gshhs:  Error writing polygon header.");
        for (int32_t i = 0; i < h.n; ++i) {
            int32_t x = 0, y = 0;
            in.ReadPoint(x, y, "gshhs:  Error reading vertex.");
            // Mode 0 turns 350 degrees into -10 and mode 1 turns it back; any other mode copies
            // the points. The header is written unchanged in either case, its west and east
            // included.
            if (mode == 0 && x > 270000000) x -= 360000000;
            if (mode == 1 && x < 0) x += 360000000;
            out.WritePoint(x, y, "gshhs:  Error writing vertex.");
        }
    }
}

// Clips edge by edge and writes what remains of each edge. The point count is known only
// afterwards, so the header is written twice: first with the old count to take up its space, then
// again in place with the new one. The rectangle is in arc seconds.
void ClipShorelineToRectangle(const char* input, const char* output, const SVector& corner, const SVector& opposite)
{
    CShorelineInput in(input);
    CShorelineOutput out(output, "wb");
    const SVector min(std::min(corner.x, opposite.x), 0.0, std::min(corner.z, opposite.z));
    const SVector max(std::max(corner.x, opposite.x), 0.0, std::max(corner.z, opposite.z));
    int32_t threshold = kFirstThreshold;
    SShorelineHeader h;
    while (in.NextHeader(h, "gshhs:  Error reading vertex.")) {
        gShorelineWrittenVertices = 0;
        const long headerAt = std::ftell(out.get());
        out.WriteHeader(h, "gshhs:  Error writing dummy header.");
        SVector previous;
        for (int32_t i = 0; i < h.n; ++i) {
            int32_t x = 0, y = 0;
            in.ReadPoint(x, y, "gshhs:  Error reading vertex.");
            const SVector point(pointLongitude(x, h, threshold) * 3600.0, 0.0, y * 1e-6 * 3600.0);
            if (i > 0) {
                // A fresh set and piece for each edge, so vertices kept from earlier edges are not
                // written again. The piece refers to the set and must be destroyed first, which
                // this order of declaration ensures.
                CGroundTypePolygonSet work;
                CGroundTypePolygon piece(&work);
                ClipEdgeToWindow(previous, point, min, max, piece);
                for (const SComplexVertex* v : piece.GetVertices())
                    WriteShorelineVertex(out.get(), *v, h.greenwich != 0);
            }
            previous = point;
        }
        threshold = kLaterThreshold;
        SShorelineHeader corrected = h;
        // May be 0 when nothing lies inside; the header then stays in the file without points.
        corrected.n = gShorelineWrittenVertices;
        const long endAt = std::ftell(out.get());
        if (headerAt < 0 || endAt < 0 || std::fseek(out.get(), headerAt, SEEK_SET) != 0)
            VRK_RAISE("gshhs:  Error writing correct header.", gMsgInternalError);
        out.WriteHeader(corrected, "gshhs:  Error writing correct header.");
        // Back to the end, or the next polygon would overwrite the points just written.
        if (std::fseek(out.get(), endAt, SEEK_SET) != 0)
            VRK_RAISE("gshhs:  Error writing correct header.", gMsgInternalError);
    }
}

void AppendShorelineFile(const char* output, const char* input)
{
    std::string bytes;
    // Read completely before the output is opened, so a missing input raises an error without
    // creating the output file.
    readCoastFile(input, bytes);
    CShorelineOutput out(output, "ab");
    // The last block is shorter: 5000 bytes go out as 4096 and then 904.
    for (size_t at = 0; at < bytes.size(); at += 4096)
        out.Write(bytes.data() + at, std::min<size_t>(4096, bytes.size() - at), "gshhs:  Error writing vertex.");
}

// Cuts the polygons that cross longitude 0 into a western and an eastern part. The result is
// tmp1.b: the polygons that did not cross, then the western parts, then the eastern ones. The
// input file is not changed.
void RepairShorelineGreenwich(const char* input)
{
    SplitShorelineByGreenwich(input, "wrap.b", "tmp1.b");
    ShiftShorelineLongitudes("wrap.b", "off1.b", 0);
    // The bounds are in arc seconds, and a full circle is only 1296000 of them, so the large
    // values leave x = 0 as the only edge that cuts.
    ClipShorelineToRectangle("off1.b", "clip1.b", SVector(-100000000, 0, -100000000), SVector(0, 0, 100000000));
    // Clipping stored the negative longitudes of crossing polygons as 0 to 360 again; mode 0 makes
    // those above 270 degrees negative once more.
    ShiftShorelineLongitudes("clip1.b", "clip1a.b", 0);
    ClipShorelineToRectangle("off1.b", "clip2.b", SVector(0, 0, -100000000), SVector(100000000, 0, 100000000));
    ShiftShorelineLongitudes("clip2.b", "clip2a.b", 1);
    AppendShorelineFile("tmp1.b", "clip1a.b");
    AppendShorelineFile("tmp1.b", "clip2a.b");
}

namespace {

// A closed polygon meets a line at most this often; one more is an error.
constexpr size_t kMaxCrossings = 1498;

struct SCrossing {
    int32_t edge;  // the edge from point `edge` to the next one (the last closes the outline)
    double x, z;   // degrees
};

// A piece under construction: its bytes in memory until it is complete and
// its header is known (a cut outline nests pieces inside pieces).
class CPieceBuffer {
public:
    CPieceBuffer() : file_(open_memstream(&bytes_, &size_)) {}
    ~CPieceBuffer()
    {
        if (file_) std::fclose(file_);
        std::free(bytes_);
    }
    CPieceBuffer(const CPieceBuffer&) = delete;
    CPieceBuffer& operator=(const CPieceBuffer&) = delete;

    FILE* get() const { return file_; }
    // The finished bytes; the stream is closed.
    std::string Take()
    {
        // Closing the stream is what makes bytes_ and size_ final, so it must come before they are
        // read.
        std::fclose(file_);
        // Keeps the destructor from closing the stream twice; the destructor still frees the
        // buffer after the copy.
        file_ = nullptr;
        return std::string(bytes_ ? bytes_ : "", size_);
    }

private:
    // Declared ahead of file_, so both initialisers have run before the stream is given their
    // addresses.
    char* bytes_ = nullptr;
    size_t size_ = 0;
    FILE* file_ = nullptr;
};

// NaN keys (from damaged files) sort last, so the order stays a strict one.
bool keyBefore(double a, double b)
{
    // Two NaN keys give false both ways and count as equal, so the stable sort leaves them in
    // outline order.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

// One polygon cut where its outline meets a line: the meridian split (sides
// east and west, every piece kept) or a half-plane clip (sides inside and
// outside, only inside pieces kept). The outline is walked from point 0; at a
// crossing whose partner along the line lies ahead, the rest of the walk on
// the other side becomes its own piece, written first, and this piece goes on
// from the partner.
class CShorelineCutter {
public:
    // Serves one polygon: add its crossings, then call Write once. The input, points and output
    // are held by reference and must outlive the cutter.
    CShorelineCutter(const CShorelineInput& in, const std::vector<std::pair<int32_t, int32_t>>& raw, int32_t level,
                     CShorelineOutput& out, bool halfPlane)
        : in_(in), raw_(raw), level_(level), out_(out), halfPlane_(halfPlane)
    {
    }

    // Must be called in rising order of edge and at most once per edge. WritePiece compares only
    // the next crossing with the point it is at, and SortedIndexOf takes the edge number as a
    // unique key.
    void AddCrossing(int32_t edge, double x, double z)
    {
        if (byEdge_.size() == kMaxCrossings) VRK_RAISE("Max edge intersections exceeded", gMsgInternalError);
        byEdge_.push_back({edge, x, z});
    }

    size_t CrossingCount() const { return byEdge_.size(); }

    // Crossings pair up along the line in the order of `alongX` (x) or z.
    void Write(bool startSide, bool alongX)
    {
        // A closed outline crosses a line an even number of times, and an odd count would leave
        // one crossing without a partner. With none at all, the whole polygon becomes one piece.
        if (byEdge_.size() % 2 != 0) in_.FailCheck("(intersectionCount % 2) == 0");
        // The original keeps the order of the walk and the copy gets the order along the line,
        // where neighbours 0 and 1, 2 and 3 and so on bound the stretches inside the outline.
        sorted_ = byEdge_;
        std::stable_sort(sorted_.begin(), sorted_.end(), [alongX](const SCrossing& a, const SCrossing& b) {
            return alongX ? keyBefore(a.x, b.x) : keyBefore(a.z, b.z);
        });
        point_ = 0;
        crossing_ = 0;
        WritePiece(startSide);
    }

private:
    void WriteCrossing(FILE* file, const SCrossing& c, bool side) const
    {
        if (halfPlane_)
            WriteShorelineCheckedPoint(file, c.x, c.z, in_.Name());
        else
            WriteShorelinePoint(file, side ? 0.0 : 359.99, c.z, false);
    }

    size_t SortedIndexOf(int32_t edge) const
    {
        for (size_t i = 0; i < sorted_.size(); ++i)
            if (sorted_[i].edge == edge) return i;
        VRK_RAISE("Intersection not found", gMsgInternalError);
    }

    // point_ and crossing_ are shared by all nested calls, so a caller resumes where the inner
    // piece stopped. Take points 0 and 1 on one side, 2 and 3 on the other, with crossings A on
    // edge 1 and B on edge 3. The outer call writes 0, 1, A and nests; the inner piece becomes A,
    // 2, 3, B and reaches the output first; the outer one then adds B and ends as 0, 1, A, B.
    void WritePiece(bool side)
    {
        CPieceBuffer piece;
        FILE* file = piece.get();
        if (!file) VRK_RAISE("could not create polygon file", gMsgInternalError);
        // Reserves room for the header, which is filled in once the points have been counted.
        const unsigned char blank[kShorelineHeaderBytes] = {};
        if (std::fwrite(blank, 1, sizeof blank, file) != sizeof blank)
            VRK_RAISE("Error writing blank polygon header", gMsgInternalError);
        const auto n = static_cast<int32_t>(raw_.size());
        int32_t count = 0;
        // Only the outermost piece starts at point 0. A nested one opens with the crossing its
        // caller has just reached, which the caller left unconsumed for this purpose.
        if (point_ != 0 && crossing_ < byEdge_.size()) {
            WriteCrossing(file, byEdge_[crossing_++], side);
            ++count;
        }
        while (point_ < n) {
            unsigned char bytes[8];
            put32(bytes, raw_[static_cast<size_t>(point_)].first);
            put32(bytes + 4, raw_[static_cast<size_t>(point_)].second);
            if (std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes)
                VRK_RAISE("Error writing out vertex", gMsgInternalError);
            ++count;
            if (crossing_ >= byEdge_.size() || byEdge_[crossing_].edge != point_) {
                ++point_;
                continue;
            }
            const size_t at = SortedIndexOf(point_);
            const SCrossing here = sorted_[at];
            // Flipping the lowest bit pairs 0 with 1 and 2 with 3; the even count checked in Write
            // keeps the index in range.
            const SCrossing partner = sorted_[at ^ 1];
            WriteCrossing(file, here, side);
            ++count;
            ++point_;
            // A partner already passed means this piece began there, so it is complete. The
            // crossing is consumed here, and the caller writes its own copy of it.
            if (partner.edge < here.edge) {
                ++crossing_;
                break;
            }
            // The stretch up to the partner lies on the other side. Since a pair nests at most
            // once, 1498 crossings limit the depth to 749.
            WritePiece(!side);
            WriteCrossing(file, partner, side);
            ++count;
        }
        std::string bytes = piece.Take();
        if (bytes.size() < kShorelineHeaderBytes) VRK_RAISE("Error writing corrected polygon header", gMsgInternalError);
        // Only the count and level are set; the remaining fields, such as the box and area, keep
        // the defaults of SShorelineHeader rather than the source polygon's values.
        SShorelineHeader h;
        h.n = count;
        h.level = level_;
        encodeHeader(h, reinterpret_cast<unsigned char*>(bytes.data()));
        // Outside pieces are dropped only here, after the full walk, because building them is what
        // moves point_ and crossing_ past their stretch.
        if (halfPlane_ && !side) return;
        if (halfPlane_ && !(count >= 0 && count <= 2 * n)) in_.FailCheck("vertexCount >= 0 && vertexCount <= 2 * n");
        out_.Write(bytes.data(), bytes.size(), "Error writing out vertex");
    }

    // Used only to name the file in error messages; the points come from raw_.
    const CShorelineInput& in_;
    const std::vector<std::pair<int32_t, int32_t>>& raw_;
    int32_t level_;
    CShorelineOutput& out_;
    bool halfPlane_;
    std::vector<SCrossing> byEdge_;
    std::vector<SCrossing> sorted_;
    int32_t point_ = 0;
    size_t crossing_ = 0;
};

// One polygon's points: as stored (the pieces copy them unchanged) and in
// degrees with x moved into [0, 360).
struct SCutPolygon {
    std::vector<std::pair<int32_t, int32_t>> raw;
    std::vector<SVector> degrees;
};

bool readCutPolygon(CShorelineInput& in, const SShorelineHeader& h, int32_t threshold, SCutPolygon& polygon)
{
    polygon.raw.clear();
    polygon.degrees.clear();
    for (int32_t i = 0; i < h.n; ++i) {
        int32_t x = 0, y = 0;
        in.ReadPoint(x, y, "Error reading file vertex");
        double longitude = pointLongitude(x, h, threshold);
        // Exactly 360 becomes 0, and the negative values pointLongitude gives for crossing
        // polygons are raised again: stored 359000000 goes to -1 and back to 359.
        if (longitude == 360.0)
            longitude = 0.0;
        else if (longitude < 0.0)
            longitude += 360.0;
        // Checked for the first point alone, as it decides the side on which the cutter starts.
        if (i == 0 && !(longitude >= 0 && longitude < 360)) in.FailCheck("v0.x >= 0 && v0.x < 360");
        polygon.raw.emplace_back(x, y);
        polygon.degrees.emplace_back(longitude, 0.0, y * 1e-6);
    }
    // An outline without points has no side and nothing to cut.
    return h.n > 0;
}

// Reads every polygon of a shoreline file that has points and hands it to
// `cut`, which writes its pieces to the output file.
template <typename Cut>
void cutShorelineFile(const char* input, const char* output, Cut cut)
{
    // The input is in memory before the output is opened, so both names may be the same.
    CShorelineInput in(input);
    CShorelineOutput out(output, "wb");
    int32_t threshold = kFirstThreshold;
    SShorelineHeader h;
    SCutPolygon polygon;
    while (in.NextHeader(h, "Error reading file vertex")) {
        const bool any = readCutPolygon(in, h, threshold, polygon);
        threshold = kLaterThreshold;
        if (any) cut(in, h, polygon, out);
    }
}

}  // namespace

void SplitShorelineAtMeridian(const char* input, const char* output)
{
    cutShorelineFile(input, output, [](CShorelineInput& in, const SShorelineHeader& h, const SCutPolygon& polygon,
                                       CShorelineOutput& out) {
        const std::vector<SVector>& v = polygon.degrees;
        CShorelineCutter cutter(in, polygon.raw, h.level, out, false);
        const size_t n = v.size();
        for (size_t i = 0; i < n; ++i) {
            const SVector& a = v[i];
            const SVector& b = v[(i + 1) % n];
            // With longitudes in 0 to 360, ends at least 180 apart are taken as joined the short
            // way through longitude 0, such as 350 and 10. Other edges, including those through
            // 180, are not cut.
            if (!(std::fabs(a.x - b.x) >= 180.0)) continue;
            const bool aWest = a.x > 180.0;
            if (aWest == (b.x > 180.0)) VRK_RAISE("This case shouldn't happen", gMsgInternalError);
            // The western end is moved 360 degrees down, so the edge runs through x = 0.
            const double ax = aWest ? a.x - 360.0 : a.x;
            const double bx = aWest ? b.x : b.x - 360.0;
            // Linear interpolation at x = 0: from longitude 350, latitude 40 to 10, 42, ax is -10
            // and bx is 10, so z is 40 + 2 * 10 / 20 = 41.
            const double z = a.z + (b.z - a.z) * (0.0 - ax) / (bx - ax);
            cutter.AddCrossing(static_cast<int32_t>(i), 0.0, z);
        }
        // One crossing: the outline winds around a pole and has no side to keep.
        if (cutter.CrossingCount() == 1) return;
        // The eastern side includes exactly 180, matching the test for aWest. The meridian is
        // vertical, so crossings pair up by latitude.
        cutter.Write(v[0].x <= 180.0, false);
    });
}

void ClipShorelineHalfPlane(const char* input, int32_t side, double limit, const char* output)
{
    // Relies on the four side constants being consecutive, with south first and west last; the
    // default case below then stands for west alone.
    if (side < kShorelineKeepSouth || side > kShorelineKeepWest)
        VRK_RAISE_F(gMsgInternalError, "ClipShorelineHalfPlane - bad side %d", side);
    cutShorelineFile(input, output, [side, limit](CShorelineInput& in, const SShorelineHeader& h,
                                                   const SCutPolygon& polygon, CShorelineOutput& out) {
        const std::vector<SVector>& v = polygon.degrees;
        CShorelineCutter cutter(in, polygon.raw, h.level, out, true);
        const size_t n = v.size();
        for (size_t i = 0; i < n; ++i) {
            SVector crossing;
            const int32_t code = classifyEdge(side, v[i], v[(i + 1) % n], SVector(), SVector(), limit, crossing);
            // Only edges that change sides count; the other codes add no crossing, and the cutter
            // copies their points as they are.
            if (code == kEdgeLeaving || code == kEdgeEntering)
                cutter.AddCrossing(static_cast<int32_t>(i), crossing.x, crossing.z);
        }
        // The x limits decide the first point's side across the 0/360 seam.
        bool inside = false;
        // A point exactly on the limit counts as inside. When the outline has no crossing, this
        // test alone decides whether the whole polygon is kept or dropped.
        switch (side) {
        case kShorelineKeepSouth: inside = v[0].z <= limit; break;
        case kShorelineKeepNorth: inside = v[0].z >= limit; break;
        case kShorelineKeepEast: inside = angleDifference(v[0].x, limit) >= 0; break;
        default: inside = angleDifference(v[0].x, limit) <= 0; break;
        }
        // Crossings of a horizontal line pair up along x, of a vertical one along z.
        cutter.Write(inside, side == kShorelineKeepSouth || side == kShorelineKeepNorth);
    });
}

// Four half-plane clips, each reading the file the one before it wrote, so their order follows the
// file names. Corners are in degrees. The files top.b, right.b and bottom.b are replaced by every
// call and remain afterwards.
void ClipShorelineToTile(const char* input, const SVector& southWest, const SVector& northEast, const char* output)
{
    ClipShorelineHalfPlane(input, kShorelineKeepSouth, northEast.z, "top.b");
    ClipShorelineHalfPlane("top.b", kShorelineKeepWest, northEast.x, "right.b");
    ClipShorelineHalfPlane("right.b", kShorelineKeepNorth, southWest.z, "bottom.b");
    ClipShorelineHalfPlane("bottom.b", kShorelineKeepEast, southWest.x, output);
}
