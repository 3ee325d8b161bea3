/*
 * Keeps the boxes and contact points of a model part's damage regions and carries them between
 * streams, memory and the screen. Loading runs through CDamageRegion::ReadTag, which builds a
 * CScrapePoint for each 'scrp' item, lets it read itself and appends it to the region's list;
 * WriteTags walks the same list to store it. The list is created with the first point, and the
 * region deletes it together with its points. Streams and drawing use the integer locations, while
 * feet is a second copy that has to follow every change of location.
 */
#include "sim/damage_region.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "foundation/streams/tagged_stream.h"
#include "foundation/math/transform.h"
#include "foundation/errors/vrk_exception.h"
#include "render/pipeline/graphics_util.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/view_transform.h"

namespace {

constexpr const char* kSourceFile = "core/SCRAPE";
// Half the diagonal of a drawn scrape point, 1/256 ft.
constexpr int32_t kPointMark = 42;

// Allocations here use the non-throwing new, so each caller tests for null and ends up here.
// Callers go on to use the pointer without another test, which holds only because this function
// does not return.
[[noreturn]] void raiseNoMemory(const char* message)
{
    raiseException(message, gMsgOutOfMemory, kSourceFile, __LINE__);
}

// Truncation toward zero into 1/256 ft; values from a file may be anything, so
// a value beyond the integers takes the nearest one and NaN becomes 0.
int32_t truncateToFixed(double value)
{
    // NaN compares false with both limits below and would reach the cast, where converting it is
    // undefined. The limits are tested before the cast for the same reason.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Takes a 64-bit sum so that the caller's addition cannot overflow before the range is checked.
int32_t clampToFixed(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

bool isDamageStream(const CStream& stream)
{
    const STag kind = stream.GetStreamTag();
    // 'fedf' is the articulated model editor's file, which carries the
    // regions of its tree as well.
    return kind == 'fdef' || kind == 'levl' || kind == 'fedf';
}

void readTriple(CStream& stream, int32_t values[3])
{
    for (int i = 0; i < 3; ++i) stream.ReadInt(values[i]);
}

void writeTriple(CStream& stream, const int32_t values[3])
{
    for (int i = 0; i < 3; ++i) stream.WriteInt(values[i]);
}

// Three floats in feet into 1/256 ft, rounded half up before truncation.
void readFeetTriple(CStream& stream, int32_t values[3])
{
    for (int i = 0; i < 3; ++i) {
        float feet = 0.0f;
        stream.ReadFloat(feet);
        values[i] = truncateToFixed(static_cast<double>(feet) * 256.0 + 0.5);
    }
}

} // namespace

// ---------------------------------------------------------------- scrape point

CScrapePoint::CScrapePoint() = default;

CScrapePoint::CScrapePoint(CDamageRegion* owner, int32_t x, int32_t y, int32_t z)
    : location{x, y, z}, region(owner)
{
    UpdateFeet();
}

// Derives feet afresh from the integers, dropping any fraction that Move had kept there. Code that
// changes location directly must call this, or the two copies drift apart.
void CScrapePoint::UpdateFeet()
{
    feet.SetFromFixed(location[0], location[1], location[2]);
}

int CScrapePoint::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'loc_') {
        readTriple(stream, location);
        UpdateFeet();
        return kTagHandled;
    }
    if (tag == 'clls') {
        stream.ReadInt(collisionPoint);
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CScrapePoint::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The base class has written its own items by now; the stream kind decides only about the
    // point's items. ReadTag has no such test and accepts them from any stream.
    if (!isDamageStream(stream)) return;
    stream.WriteTag('loc_', "---- location ----");
    writeTriple(stream, location);
    stream.WriteTag('clls', "---- collision point ----");
    stream.WriteInt(collisionPoint);
}

// Copies feet instead of deriving it, so a fraction left by Move survives. The region pointer
// still names the source's region, which Assign corrects for the points it clones.
void CScrapePoint::CopyFrom(const CScrapePoint& other)
{
    for (int i = 0; i < 3; ++i) location[i] = other.location[i];
    region = other.region;
    feet = other.feet;
    collisionPoint = other.collisionPoint;
}

// The caller owns the copy. Its contact scratch fields have their initial values, since CopyFrom
// does not carry them over.
CScrapePoint* CScrapePoint::Clone() const
{
    CScrapePoint* copy = new (std::nothrow) CScrapePoint;
    if (copy == nullptr) raiseNoMemory("No memory to clone scrape point");
    copy->CopyFrom(*this);
    return copy;
}

void CScrapePoint::Transform(const STransform& transform)
{
    transform.TransformFixedPoint(location[0], location[1], location[2]);
    UpdateFeet();
}

// Works from the integers, so 384 gives 1.5 ft. After Move the result can differ from feet by less
// than 1/256 ft, the part lost in truncation.
SVector CScrapePoint::GetLocation() const
{
    return SVector(location[0] / 256.0, location[1] / 256.0, location[2] / 256.0);
}

void CScrapePoint::Move(double dx, double dy, double dz)
{
    double* const components[3] = {&feet.x, &feet.y, &feet.z};
    const double deltas[3] = {dx, dy, dz};
    for (int i = 0; i < 3; ++i) {
        if (deltas[i] == 0.0) continue;
        *components[i] += deltas[i];
        // The integer comes from the running feet value, so small moves add up. From 0, a move of
        // 0.003 ft gives 0.768 and stores 0; a second gives 1.536 and stores 1. Calling UpdateFeet
        // here would throw the fraction away each time.
        location[i] = truncateToFixed(*components[i] * 256.0);
    }
}

void CScrapePoint::Draw() const
{
    // The point lies in the middle of the line: a component of 0 gives ends at -42 and 42, about a
    // third of a foot apart on that axis.
    setVertex(0, {location[0] - kPointMark, location[1] - kPointMark, location[2] - kPointMark});
    setVertex(1, {location[0] + kPointMark, location[1] + kPointMark, location[2] + kPointMark});
    const int32_t record[4] = {MRGL_LINES, 2, 0, 1};
    drawDepthPolyline(record);
}

// ---------------------------------------------------------------- region

CDamageRegion::CDamageRegion() : name("noname") { }

CDamageRegion::~CDamageRegion()
{
    DeleteScrapePoints();
}

void CDamageRegion::DeleteScrapePoints()
{
    delete scrapePoints; // an owning list deletes its points
    scrapePoints = nullptr;
}

int CDamageRegion::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'name':
        name = "";
        stream.ReadString(name);
        return kTagHandled;
    // The integer and the feet tags fill the same corners, so if a stream holds both, the later
    // one wins. WriteTags stores only the integer form.
    case 'min_': readTriple(stream, minimum); return kTagHandled;
    case 'max_': readTriple(stream, maximum); return kTagHandled;
    case 'fmin': readFeetTriple(stream, minimum); return kTagHandled;
    case 'fmax': readFeetTriple(stream, maximum); return kTagHandled;
    case 'hitp': stream.ReadInt(hitPoints); return kTagHandled;
    case 'scrp': {
        // The smart pointer frees the point if reading it or creating the list throws. It lets go
        // only after AddScrapePoint returns, when the region's list owns the point.
        std::unique_ptr<CScrapePoint> point(new (std::nothrow) CScrapePoint(this, 0, 0, 0));
        if (!point) raiseNoMemory("No memory for new scrape point");
        point->ReadObject(stream, true);
        AddScrapePoint(point.get());
        point.release();
        return kTagHandled;
    }
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CDamageRegion::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (!isDamageStream(stream)) return;
    stream.WriteTag('name', "---- name ----");
    stream.WriteString(name);
    stream.WriteTag('min_', "---- min point of bound box ----");
    writeTriple(stream, minimum);
    stream.WriteTag('max_', "---- max point of bound box ----");
    writeTriple(stream, maximum);
    // A count of 1 is left out because a new region starts with 1, so a reader that finds no
    // 'hitp' gets the same value.
    if (hitPoints != 1) {
        stream.WriteTag('hitp', "---- hit points ----");
        stream.WriteInt(hitPoints);
    }
    if (scrapePoints == nullptr) return;
    CScrapePointIter walk(scrapePoints);
    while (!walk.isDone()) {
        stream.WriteTag('scrp', "---- Scrape point ----");
        walk.next()->WriteObject(stream);
    }
}

// Corners are stored as given, without sorting. Callers pass each minimum no greater than its
// maximum, which MoveMin and MoveMax count on.
void CDamageRegion::SetBox(const int32_t newMinimum[3], const int32_t newMaximum[3])
{
    for (int i = 0; i < 3; ++i) {
        minimum[i] = newMinimum[i];
        maximum[i] = newMaximum[i];
    }
}

void CDamageRegion::GrowToInclude(int32_t x, int32_t y, int32_t z)
{
    const int32_t point[3] = {x, y, z};
    // Emptiness is settled over all three axes before the loop changes them; a single axis at 0 to
    // 0 is a flat box, not an empty one. A first point (256, 0, -512) becomes both corners; adding
    // (0, 0, 0) then gives (0, 0, -512) to (256, 0, 0).
    bool empty = true;
    for (int i = 0; i < 3; ++i) empty = empty && minimum[i] == 0 && maximum[i] == 0;
    // An all-zero box is no box yet: the origin is not kept inside.
    for (int i = 0; i < 3; ++i) {
        if (empty) {
            minimum[i] = maximum[i] = point[i];
            continue;
        }
        if (point[i] < minimum[i]) minimum[i] = point[i];
        if (point[i] > maximum[i]) maximum[i] = point[i];
    }
}

void CDamageRegion::MoveMin(int32_t dx, int32_t dy, int32_t dz)
{
    const int32_t deltas[3] = {dx, dy, dz};
    for (int i = 0; i < 3; ++i) {
        // The sum is made in 64 bits so that a large delta cannot wrap round. With a minimum of 0
        // and a maximum of 256, a delta of 300 stops at 256, while -100 gives -100.
        const int64_t moved = static_cast<int64_t>(minimum[i]) + deltas[i];
        minimum[i] = moved > maximum[i] ? maximum[i] : clampToFixed(moved);
    }
}

void CDamageRegion::MoveMax(int32_t dx, int32_t dy, int32_t dz)
{
    const int32_t deltas[3] = {dx, dy, dz};
    for (int i = 0; i < 3; ++i) {
        const int64_t moved = static_cast<int64_t>(maximum[i]) + deltas[i];
        maximum[i] = moved < minimum[i] ? minimum[i] : clampToFixed(moved);
    }
}

// Truncation pulls both corners toward zero: at a factor of 0.5, -101 becomes -50 and 101 becomes
// 50. The scrape points are not scaled.
void CDamageRegion::ScaleBox(float factor)
{
    for (int i = 0; i < 3; ++i) {
        minimum[i] = truncateToFixed(static_cast<float>(minimum[i]) * factor);
        maximum[i] = truncateToFixed(static_cast<float>(maximum[i]) * factor);
    }
}

void CDamageRegion::Transform(const STransform& transform)
{
    transform.TransformFixedPoint(minimum[0], minimum[1], minimum[2]);
    transform.TransformFixedPoint(maximum[0], maximum[1], maximum[2]);
    if (scrapePoints == nullptr) return;
    CScrapePointIter walk(scrapePoints);
    while (!walk.isDone()) walk.next()->Transform(transform);
}

// The point's region field is not set here, so the caller sets it, as the 'scrp' case does through
// the constructor.
uint16_t CDamageRegion::AddScrapePoint(CScrapePoint* point)
{
    if (scrapePoints == nullptr) {
        scrapePoints = new (std::nothrow) CScrapePointList;
        if (scrapePoints == nullptr) raiseNoMemory("No memory for new scrape point list");
    }
    scrapePoints->add(point);
    return scrapePoints->count();
}

void CDamageRegion::RemoveScrapePoint(CScrapePoint* point)
{
    // List positions start at 1, so a find result of 0 means the point is not in this region and
    // nothing happens.
    if (scrapePoints == nullptr || scrapePoints->find(point) == 0) return;
    scrapePoints->remove(point);
}

CScrapePoint* CDamageRegion::GetScrapePoint(int index) const
{
    if (scrapePoints == nullptr || index < 0 || index >= scrapePoints->count()) return nullptr;
    // Shifts the 0-based index to the list's 1-based position: with three points, indexes 0 to 2
    // reach positions 1 to 3, and index 3 has already returned null.
    return scrapePoints->at(static_cast<uint16_t>(index + 1));
}

int CDamageRegion::GetScrapePointCount() const
{
    return scrapePoints != nullptr ? scrapePoints->count() : 0;
}

void CDamageRegion::Draw() const
{
    drawBox3D({minimum[0], minimum[1], minimum[2]}, {maximum[0], maximum[1], maximum[2]}, -1);
    DrawScrapePoints();
}

void CDamageRegion::DrawScrapePoints() const
{
    if (scrapePoints == nullptr) return;
    CScrapePointIter walk(scrapePoints);
    while (!walk.isDone()) walk.next()->Draw();
}

CDamageRegion& CDamageRegion::Assign(const CDamageRegion& other)
{
    // Assigning a region to itself keeps its present points, so pointers to them stay valid.
    if (&other == this) return *this;
    // The clones first, so that a failed allocation leaves this region as it was.
    std::unique_ptr<CScrapePointList> copies;
    // When the other region has no list, copies stays null and this region ends up without one
    // too.
    if (other.scrapePoints != nullptr) {
        copies.reset(new (std::nothrow) CScrapePointList);
        if (!copies) raiseNoMemory("No memory for new scrape point list");
        CScrapePointIter walk(other.scrapePoints);
        while (!walk.isDone()) {
            CScrapePoint* copy = walk.next()->Clone();
            // A copy belongs to the region that holds it.
            copy->region = this;
            copies->add(copy);
        }
    }
    name = other.name;
    for (int i = 0; i < 3; ++i) {
        minimum[i] = other.minimum[i];
        maximum[i] = other.maximum[i];
    }
    hitPoints = other.hitPoints;
    // The old points go only after every clone exists. Pointers to them that are held elsewhere
    // are dangling from here on.
    DeleteScrapePoints();
    scrapePoints = copies.release();
    return *this;
}

CDamageRegion* CDamageRegion::Clone() const
{
    // The smart pointer deletes the unfinished copy if Assign throws; on success the caller owns
    // the result.
    std::unique_ptr<CDamageRegion> copy(new (std::nothrow) CDamageRegion);
    if (!copy) raiseNoMemory("No memory to clone CDamageRegion ");
    copy->Assign(*this);
    return copy.release();
}
