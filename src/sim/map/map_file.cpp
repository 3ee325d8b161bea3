/*
 * Reads a chart description from a tagged stream, keeps the image tiles near the view in memory,
 * and converts between chart pixels and positions. The text parsers turn degree texts into signed
 * arc-seconds for the area corners and the grid points. Loading ends in a check that refuses
 * unusable charts, and the later code leans on it: the grid lookups test no bounds, and the scale
 * computation divides by pixel distances between the grid's corners. So a chart has to load
 * without an error before its conversions are called. The conversions share one pair of
 * feet-per-pixel scales and start from the two grid points nearest the input.
 */
#include "sim/map/map_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/memory_stream.h"
#include "platform/path.h"

namespace {

// Pixels around the view's centre kept in tiles, each way.
constexpr int32_t kHalfBlock = 512;
// Twice kHalfBlock, and also the largest tile size that Check accepts, so the division in
// UpdateTiles gives a span of at least one tile.
constexpr int32_t kBlock = 1024;
// No palette index is transparent on a chart.
constexpr int kNoTransparentIndex = -1;

// The copy into a string supplies the terminating zero strtol needs, since a view cut from a
// longer text has none of its own. Empty or non-numeric text gives 0.
int32_t intOf(std::string_view text) { return static_cast<int32_t>(std::strtol(std::string(text).c_str(), nullptr, 10)); }
double decimalOf(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

std::string_view part(std::string_view text, size_t from, size_t end)
{
    // substr throws when the start lies beyond the end of the text, so a text that stops early
    // gives an empty part here, which the number readers turn into 0.
    if (from >= text.size()) return {};
    return text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

// Minutes up to the quote and, when a '"' follows two characters later,
// those two characters as seconds: arc-seconds, and where the hemisphere
// letter stands (npos when the text ends first).
double minutesAndSeconds(std::string_view text, size_t from, size_t& letter)
{
    const size_t quote = text.find('\'', from);
    double seconds = intOf(part(text, from, quote)) * 60.0;
    letter = std::string_view::npos;
    if (quote == std::string_view::npos) return seconds;
    // In "37 30'15"S" the quote is at index 5 and the '"' at 8, so the two characters between are
    // the seconds, the result is 30 * 60 + 15 = 1815, and the letter is at index 9. Without the
    // '"' the letter is expected right after the quote.
    if (quote + 3 < text.size() && text[quote + 3] == '"') {
        seconds += intOf(part(text, quote + 1, quote + 3));
        letter = quote + 4;
    } else {
        letter = quote + 1;
    }
    return seconds;
}

// The decimal text from the point up to the quote, in arc-seconds.
double fractionOfDegree(std::string_view text, size_t point, size_t& letter)
{
    // The part starts at the point itself, so ".5" reads as 0.5 and gives 1800 arc-seconds.
    const size_t quote = text.find('\'', point);
    letter = quote == std::string_view::npos ? quote : quote + 1;
    return decimalOf(part(text, point, quote)) * 3600.0;
}

bool hemisphereIs(std::string_view text, size_t letter, char which)
{
    // An npos index is never below the size, so a text without a hemisphere letter gives false and
    // its value stays positive.
    return letter < text.size() && text[letter] == which;
}

double distance(const MapLatLonPoint& a, const MapLatLonPoint& b) { return a.position.DistanceTo(b.position); }

}  // namespace

double ParseMapLatitude(const char* text)
{
    const std::string_view t(text ? text : "");
    if (t.size() < 3) return 0.0;
    // Exactly two degree digits are taken, so the character at index 2 decides between the decimal
    // form and the minutes form. "37 30'15"S" gives 133200 + 1815 = 135015, returned as -135015.
    double seconds = intOf(t.substr(0, 2)) * 3600.0;
    size_t letter = std::string_view::npos;
    if (t[2] == '.')
        seconds += fractionOfDegree(t, 2, letter);
    else if (t[2] == ' ')
        seconds += minutesAndSeconds(t, 3, letter);
    else
        return 0.0;
    return hemisphereIs(t, letter, 'S') ? -seconds : seconds;
}

double ParseMapLongitude(const char* text)
{
    const std::string_view t(text ? text : "");
    size_t letter = std::string_view::npos;
    double seconds = 0.0;
    // Longitude degrees have no fixed number of digits, so the text is split at its point or,
    // without one, at its first blank. "122 15'30"W" gives 439200 + 900 + 30 = 440130, returned as
    // -440130. With neither separator the whole text is read as degrees and no letter is looked
    // for.
    const size_t point = t.find('.');
    if (point != std::string_view::npos) {
        seconds = intOf(t.substr(0, point)) * 3600.0 + fractionOfDegree(t, point, letter);
    } else {
        const size_t blank = t.find(' ');
        seconds = intOf(part(t, 0, blank)) * 3600.0;
        if (blank != std::string_view::npos) seconds += minutesAndSeconds(t, blank + 1, letter);
    }
    return hemisphereIs(t, letter, 'W') ? -seconds : seconds;
}

int MapLatLonPoint::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'mpll': {
        VRKStr latitude, longitude;
        stream.ReadString(latitude);
        stream.ReadString(longitude);
        position = SPosition(ParseMapLatitude(latitude.getText()), ParseMapLongitude(longitude.getText()), 0.0);
        return kTagHandled;
    }
    case 'mpxy':
        stream.ReadInt(x);
        stream.ReadInt(y);
        return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CMapFile::ComputeTileCounts()
{
    // Guards the divisions below while the tile size is still unread or is not positive.
    if (tileSize <= 0) {
        tilesAcross = tilesDown = 0;
        return;
    }
    // Rounds up so that a partly filled last tile counts: 1000 pixels in tiles of 256 make (1000 +
    // 255) / 256 = 4. The sum is taken in 64 bits because a width near the int32 limit would
    // overflow.
    tilesAcross = static_cast<int32_t>((int64_t{width} + tileSize - 1) / tileSize);
    tilesDown = static_cast<int32_t>((int64_t{height} + tileSize - 1) / tileSize);
}

int CMapFile::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'name': stream.ReadString(name); break;
    case 'prfx': stream.ReadString(prefix); break;
    case 'type': stream.ReadInt(type); break;
    case 'tile':
        stream.ReadInt(tileSize);
        // Both 'tile' and 'size' recompute the counts, so the two tags may come in either order.
        ComputeTileCounts();
        break;
    case 'size':
        stream.ReadInt(width);
        stream.ReadInt(height);
        ComputeTileCounts();
        break;
    case 'area': {
        VRKStr texts[4];
        for (VRKStr& text : texts) stream.ReadString(text);
        corner1 = SPosition(ParseMapLatitude(texts[0].getText()), ParseMapLongitude(texts[1].getText()), 0.0);
        corner2 = SPosition(ParseMapLatitude(texts[2].getText()), ParseMapLongitude(texts[3].getText()), 0.0);
        break;
    }
    case 'grid': {
        stream.ReadInt(gridColumns);
        stream.ReadInt(gridRows);
        grid.clear();
        // Each point is a framed object of its own lines: a count beyond the
        // file ends in the stream's own error, not in a huge allocation.
        const int64_t count = gridColumns > 0 && gridRows > 0 ? int64_t{gridColumns} * gridRows : 0;
        for (int64_t i = 0; i < count; ++i) {
            MapLatLonPoint point;
            point.ReadObject(stream, true);
            grid.push_back(point);
        }
        break;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CMapFile::Load(const char* fileName)
{
    CKegFileStream file("", fileName, "rb", STag('none'), false, kTextStream);
    if (!file.IsOpen()) VRK_RAISE_F(gMsgFileReadError, "File not found %s", fileName);
    try {
        // Parsing works on the memory stream, so the file is closed before the first tag is read.
        CMemoryStream memory(file);
        file.Close();
        ReadObject(memory, true);
    } catch (const VRK_BasicException& error) {
        VRK_RAISE_F(gMsgFileReadError, "Map file %s: %s", fileName, error.getMessage());
    }
    // Stays outside the try block: the errors raised by Check already name the file and would
    // otherwise be wrapped a second time.
    Check(fileName);
}

void CMapFile::Check(const char* fileName) const
{
    const auto refuse = [fileName](const char* why) {
        VRK_RAISE_F(gMsgFileReadError, "Map file %s: %s", fileName, why);
    };
    if (width <= 0 || height <= 0 || tileSize <= 0) refuse("its size and tile size must be positive");
    if (tileSize > kBlock) refuse("its tiles are larger than 1024 pixels");
    if (gridColumns < 2 || gridRows < 2) refuse("its grid is smaller than 2 x 2");
    // Has to come before the corner lookups below, which index the grid without a bounds test.
    if (static_cast<int64_t>(grid.size()) < int64_t{gridColumns} * gridRows)
        refuse("its grid holds fewer points than columns x rows");
    const MapLatLonPoint& tl = GridAt(0, 0);
    const MapLatLonPoint& tr = GridAt(gridColumns - 1, 0);
    const MapLatLonPoint& bl = GridAt(0, gridRows - 1);
    const MapLatLonPoint& br = GridAt(gridColumns - 1, gridRows - 1);
    // These four differences are the divisors in Scales; a zero in one of them would make a scale
    // infinite or not a number.
    if (tl.x == tr.x || bl.x == br.x || tl.y == bl.y || tr.y == br.y) refuse("two grid corners share a pixel column or row");
    // MakeTile builds the tile and palette paths from this prefix.
    if (!platform::isConfinedName(prefix.getText())) refuse("its tile prefix leaves the maps folder");
}

const MapLatLonPoint& CMapFile::GridAt(int32_t column, int32_t row) const
{
    // Points lie row by row: column 2 of row 1 in a grid of 4 columns is index 6. The caller must
    // keep both arguments in range.
    return grid[static_cast<size_t>(row) * static_cast<size_t>(gridColumns) + static_cast<size_t>(column)];
}

CMapTile* CMapFile::FindTile(int32_t column, int32_t row) const
{
    // The returned pointer still belongs to the tile list and dies when UpdateTiles or FreeTiles
    // drops the tile.
    for (const auto& tile : tiles)
        if (tile->column == column && tile->row == row) return tile.get();
    return nullptr;
}

std::unique_ptr<CMapTile> CMapFile::MakeTile(int32_t column, int32_t row)
{
    auto tile = std::make_unique<CMapTile>();
    tile->column = column;
    tile->row = row;
    // Files are numbered from 1 along each row: with 4 tiles across, column 2 of row 1 is number 1
    // * 4 + 2 + 1 = 7.
    const int64_t number = int64_t{row} * tilesAcross + column + 1;
    tile->name = std::string("maps\\") + prefix.getText() + std::to_string(number) + ".raw";
    const std::string palette = std::string("maps\\") + prefix.getText() + ".act";
    try {
        tile->bitmap.loadRAW(tile->name.c_str(), tileSize, tileSize, kNoTransparentIndex, true, palette.c_str());
    } catch (const VRK_BasicException& error) {
        // The chart shows a hole there; the file is named once.
        tile->bitmap.free();
        if (badTiles.insert(tile->name).second) std::fprintf(stderr, "Map tile %s: %s\n", tile->name.c_str(), error.getMessage());
    }
    // A tile that failed to load is returned as well, with an empty bitmap. It then takes its
    // place in the list, so UpdateTiles does not try the file again on each call while the tile
    // stays in the block.
    return tile;
}

void CMapFile::UpdateTiles(int32_t x, int32_t y)
{
    if (tileSize <= 0) return;
    // With tiles of 256 the span is 4, giving up to 5 columns. For x = 1000 the first is (1000 -
    // 512) / 256 = 1 and the last 5, which covers pixels 256 to 1535.
    const int32_t span = kBlock / tileSize;
    const int32_t firstColumn = std::max(0, (x - kHalfBlock) / tileSize);
    const int32_t lastColumn = std::min(tilesAcross - 1, firstColumn + span);
    const int32_t firstRow = std::max(0, (y - kHalfBlock) / tileSize);
    const int32_t lastRow = std::min(tilesDown - 1, firstRow + span);
    // Tiles outside the block go before new ones load, so the old and the new sets are not held
    // together. When the first column or row lies past the last, as for a view well beyond the
    // right or lower edge, this empties the list and the loops below do nothing.
    std::erase_if(tiles, [&](const std::unique_ptr<CMapTile>& tile) {
        return tile->column < firstColumn || tile->column > lastColumn || tile->row < firstRow || tile->row > lastRow;
    });
    for (int32_t column = firstColumn; column <= lastColumn; ++column)
        for (int32_t row = firstRow; row <= lastRow; ++row)
            if (!FindTile(column, row)) tiles.push_back(MakeTile(column, row));
}

bool CMapFile::Contains(const SPosition& position) const
{
    const double south = std::min(corner1.latitude, corner2.latitude);
    const double north = std::max(corner1.latitude, corner2.latitude);
    if (position.latitude < south || position.latitude > north) return false;
    // Longitudes are measured eastward from corner1, which must therefore be the western corner,
    // while the latitudes may come in either order. From 179 to -179 degrees the span wraps to 2
    // degrees, and a point at -179.5 lies 1.5 degrees east, so it is inside.
    const double east = SLongitude::WrapDifference(position.longitude.value() - corner1.longitude.value());
    const double span = SLongitude::WrapDifference(corner2.longitude.value() - corner1.longitude.value());
    return east >= 0.0 && east <= span;
}

void CMapFile::Scales(double& sx, double& sy) const
{
    const MapLatLonPoint& tl = GridAt(0, 0);
    const MapLatLonPoint& tr = GridAt(gridColumns - 1, 0);
    const MapLatLonPoint& bl = GridAt(0, gridRows - 1);
    const MapLatLonPoint& br = GridAt(gridColumns - 1, gridRows - 1);
    const double sx1 = distance(tl, tr) / std::abs(tr.x - tl.x);
    // Averages two estimates: the mean length of the top and bottom edges over the bottom edge's
    // pixels, and the top edge's length over its own. Edges of 1000 and 1200 feet, both 100 pixels
    // wide, give (11 + 10) / 2 = 10.5 feet a pixel.
    sx = (0.5 * (distance(tl, tr) + distance(bl, br)) / std::abs(br.x - bl.x) + sx1) / 2.0;
    const double sy1 = distance(tl, bl) / std::abs(bl.y - tl.y);
    sy = (0.5 * (distance(tl, bl) + distance(tr, br)) / std::abs(br.y - tr.y) + sy1) / 2.0;
}

namespace {

// Indices of the smallest and second smallest of the measures (at least two).
template <typename Measure>
void nearestTwo(size_t count, Measure measure, size_t& first, size_t& second)
{
    first = 0;
    second = 1;
    // Puts the first two entries in order, so the loop can start at index 2. Comparisons are
    // strict, so an earlier index keeps its place on a tie.
    if (measure(second) < measure(first)) std::swap(first, second);
    for (size_t i = 2; i < count; ++i) {
        const double m = measure(i);
        if (m < measure(first)) {
            // The former nearest becomes the second nearest and must be saved before it is
            // overwritten.
            second = first;
            first = i;
        } else if (m < measure(second)) {
            second = i;
        }
    }
}

}  // namespace

void CMapFile::PositionToPixel(const SPosition& position, int32_t& x, int32_t& y) const
{
    double sx = 0.0, sy = 0.0;
    Scales(sx, sy);
    const auto offset = [&](size_t i) { return position.VectorFrom(grid[i].position); };
    size_t first = 0, second = 0;
    // Only the x and z parts of the offset count, so a difference in v.y does not affect which
    // points are chosen.
    nearestTwo(grid.size(), [&](size_t i) { const SVector v = offset(i); return std::hypot(v.x, v.z); }, first, second);
    int32_t px[2], py[2];
    const size_t chosen[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        const MapLatLonPoint& point = grid[chosen[k]];
        const SVector v = offset(chosen[k]);
        // Each chosen point gives its own estimate by stepping from its known pixel. At 100 feet a
        // pixel, a point at x = 500 and an offset of 1000 feet give 510; if the other point gives
        // 512, the result is 511. The z part is subtracted because pixel y grows downward.
        px[k] = TruncateToInt32(point.x + v.x / sx);
        py[k] = TruncateToInt32(point.y - v.z / sy);
    }
    x = static_cast<int32_t>((int64_t{px[0]} + px[1]) / 2);
    y = static_cast<int32_t>((int64_t{py[0]} + py[1]) / 2);
}

void CMapFile::PixelToPosition(int32_t x, int32_t y, SPosition& position) const
{
    double sx = 0.0, sy = 0.0;
    Scales(sx, sy);
    size_t first = 0, second = 0;
    // Nearness is measured in pixels here but in feet in PositionToPixel, so the two may choose
    // different grid points, and converting there and back need not return the starting pixel.
    nearestTwo(grid.size(), [&](size_t i) { return std::hypot(double(x) - grid[i].x, double(y) - grid[i].y); },
               first, second);
    const auto from = [&](size_t i) {
        const MapLatLonPoint& point = grid[i];
        // Differences of far pixels (a position far off the chart comes
        // back as one) do not fit an int.
        return point.position.OffsetBy(SVector((double(x) - point.x) * sx, 0.0, (double(point.y) - y) * sy));
    };
    const SPosition a = from(first);
    const SPosition b = from(second);
    position = SPosition();
    position.latitude = (a.latitude + b.latitude) / 2.0;
    // Halfway the short way round, so that a chart across longitude 0 stays put.
    position.longitude = a.longitude.value() + SLongitude::WrapDifference(b.longitude.value() - a.longitude.value()) / 2.0;
}

float CMapFile::PixelDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    double sx = 0.0, sy = 0.0;
    Scales(sx, sy);
    // Converting to double before subtracting keeps far-apart pixels from overflowing an int. The
    // chart-wide scales are used directly, without looking up nearby grid points.
    const double dx = std::abs(double(x0) - x1) * sx;
    const double dy = std::abs(double(y0) - y1) * sy;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

double CMapFile::GetDiagonal() const
{
    const SVector v = corner2.VectorFrom(corner1);
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
