/*
 * Converts between latitude/longitude and screen pixels, and builds the map's drawing, cursor
 * movement and zoom commands on that conversion. In the world view the whole globe fills the
 * frame; otherwise the region held in south, north, west and east does. SetRegion, Pan and
 * CenterOn change those bounds, and later drawing and cursor read-outs follow them. Region
 * segments pass through Outcode and ClipLine before LatLonToScreen, while world segments are
 * mapped directly. Commands not recognised here go on to CCad.
 */
#include "editor/map/map_console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/text/vrk_str.h"
#include "globe/globe.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "shell/controls/key_state.h"

namespace {

constexpr double kFullCircle = 1296000.0;  // arc-seconds
constexpr double kPole = 324000.0;         // 90 degrees
constexpr double kDegree = 3600.0;
constexpr int kKeyM = 0x32;
constexpr int kStatusLine = 11;  // pixels between the status lines
constexpr int kCirclePoints = 65;
// Sixty-four of these steps add up to 6.283, a full turn, so the last of the 65 points practically
// meets the first and the circle closes.
constexpr double kCircleStep = 0.098171875;  // radians between two points
constexpr int kMaxClipRounds = 8;
constexpr int kCrossArm = 5;
constexpr int kGlobeTiles = 256;
constexpr int kSuperTile = 16;  // globe tiles a side

int32_t frameWidth() { return gFrameBuffer.xSize; }
int32_t frameHeight() { return gFrameBuffer.ySize; }

// Longitudes restart at Greenwich, so plain subtraction would fail for a region or segment across
// it. Outcode also depends on the sign of this result.
double wrapped(double arcSeconds) { return SLongitude::WrapDifference(arcSeconds); }

}  // namespace

CMap::CMap()
{
    prompt = "map> ";
    // The map is flat: the console's 3-D axes have no place on it.
    axes = 0;
    cursorX = frameWidth() / 2;
    cursorY = frameHeight() / 2;
}

void CMap::LatLonToScreen(const SPosition& position, int32_t& x, int32_t& y) const
{
    const int32_t w = frameWidth();
    const int32_t h = frameHeight();
    if (world) {
        // Greenwich sits at w / 2, so longitudes past 180 degrees overrun the right edge and are
        // folded back. With w = 640, longitude 972000 gives 480 + 320 = 800, which becomes 160.
        x = TruncateToInt32(position.longitude.value() * w / kFullCircle + w / 2);
        // Adding w before the second remainder keeps x in 0..w-1 even when it was negative; a
        // frame without width gives 0 instead of a division by zero.
        x = w > 0 ? ((x % w) + w) % w : 0;
        y = TruncateToInt32(h / 2 - position.latitude * h / 648000.0);
        return;
    }
    const double regionW = w - 2 * margin;
    const double regionH = h - 2 * margin;
    const double dlon = wrapped(position.longitude.value() - west.value());
    const double span = wrapped(east.value() - west.value());
    // Latitude is turned over because pixel rows grow downward: south lands at h - margin, north
    // at margin. Points outside the region are not held back and land beyond those limits.
    x = TruncateToInt32(dlon / span * regionW + margin);
    y = TruncateToInt32(regionH - (position.latitude - south) / (double{north} - south) * regionH + margin);
}

void CMap::ScreenToLatLon(int32_t x, int32_t y, SPosition& position) const
{
    const int32_t w = frameWidth();
    const int32_t h = frameHeight();
    position = SPosition();
    if (world) {
        // The remainder keeps its sign, so pixels left of the middle give western longitudes: with
        // w = 640, x = 160 gives -160 and so -324000 arc-seconds, 90 degrees west.
        const int32_t fromCentre = w > 0 ? (x - w / 2) % w : 0;
        position.longitude = static_cast<double>(fromCentre) * kFullCircle / w;
        position.latitude = static_cast<double>(h / 2 - y) * 648000.0 / h;
        return;
    }
    const double regionW = w - 2 * margin;
    const double regionH = h - 2 * margin;
    const double span = wrapped(east.value() - west.value());
    position.longitude = west.value() + (x - margin) / regionW * span;
    position.latitude = south + (double{north} - south) * (h - margin - y) / regionH;
}

SPosition CMap::ScreenToPosition(int32_t x, int32_t y) const
{
    SPosition position;
    ScreenToLatLon(x, y, position);
    return position;
}

// The corners are not sorted, so the south-west one must come first. Clearing world brings the
// region into view; Pan and CenterOn move the bounds without switching the view.
void CMap::SetRegion(const SPosition& corner1, const SPosition& corner2)
{
    south = static_cast<float>(corner1.latitude);
    west = corner1.longitude;
    north = static_cast<float>(corner2.latitude);
    east = corner2.longitude;
    world = 0;
}

// Shifts both latitudes by the overshoot, so the region keeps its height instead of being cut at
// the pole. North 327600 and south 291600 become 324000 and 288000. Both ends fit only if the
// region is no taller than 180 degrees.
void CMap::KeepInside()
{
    if (north > kPole) {
        const float over = static_cast<float>(north - kPole);
        north -= over;
        south -= over;
    }
    if (south < -kPole) {
        const float under = static_cast<float>(-kPole - south);
        north += under;
        south += under;
    }
}

void CMap::Pan(double dLat, double dLon)
{
    south = static_cast<float>(south + dLat);
    north = static_cast<float>(north + dLat);
    west = west.value() + dLon;
    east = east.value() + dLon;
    KeepInside();
}

void CMap::CenterOn(const SPosition& position)
{
    // Height and span come from the old bounds, so they must be taken before the lines below
    // overwrite them.
    const double halfHeight = (double{north} - south) / 2;
    const double span = wrapped(east.value() - west.value());
    south = static_cast<float>(position.latitude - halfHeight);
    north = static_cast<float>(position.latitude + halfHeight);
    west = position.longitude.value() - span / 2;
    east = west.value() + span;
    KeepInside();
}

// The comparisons are strict, so a point exactly on an edge counts as inside. ClipLine needs this:
// it moves an end onto an edge and expects that edge's bit to clear.
int CMap::Outcode(const SPosition& position) const
{
    int code = 0;
    if (position.latitude > north) code |= 1;
    if (position.latitude < south) code |= 2;
    if (wrapped(position.longitude.value() - east.value()) > 0) code |= 4;
    if (wrapped(position.longitude.value() - west.value()) < 0) code |= 8;
    return code;
}

// Cohen-Sutherland clipping: each round moves one outside end along the line onto an edge it lies
// beyond, then recomputes its code. It stops when both codes are 0, or when they share a bit
// because both ends lie beyond the same edge. Even when the result is false, an end may already
// have moved.
bool CMap::ClipLine(SPosition& p1, SPosition& p2)
{
    int code1 = Outcode(p1);
    int code2 = Outcode(p2);
    for (int round = 0; round < kMaxClipRounds; ++round) {
        if ((code1 | code2) == 0) return true;
        if ((code1 & code2) != 0) return false;
        const bool first = code1 != 0;
        SPosition& end = first ? p1 : p2;
        const SPosition& other = first ? p2 : p1;
        int& code = first ? code1 : code2;
        const double dlat = end.latitude - other.latitude;
        const double dlon = wrapped(end.longitude.value() - other.longitude.value());
        // The other end is not beyond this edge, or the shared bit would have ended the loop, so
        // dlat is not zero. With the other end at 0, this one at 7200 and north at 3600, the ratio
        // is 0.5 and half of dlon remains.
        if (code & 3) {
            const double bound = (code & 1) ? north : south;
            end.longitude = other.longitude.value() + std::fabs((bound - other.latitude) / dlat) * dlon;
            end.latitude = bound;
        } else {
            const double bound = (code & 4) ? east.value() : west.value();
            end.latitude = other.latitude + std::fabs(wrapped(bound - other.longitude.value()) / dlon) * dlat;
            end.longitude = bound;
        }
        code = Outcode(end);
    }
    VRK_RAISE("2d lat/lon line clipping exceeded max iterations", gMsgUnexpectedError);
}

bool CMap::ClipLatLonLine(const SPosition& p1, const SPosition& p2, SPosition& out1, SPosition& out2)
{
    out1 = p1;
    out2 = p2;
    return ClipLine(out1, out2);
}

void CMap::DrawLatLonLine(const SPosition& p1, const SPosition& p2)
{
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    LatLonToScreen(p1, x1, y1);
    LatLonToScreen(p2, x2, y2);
    const int32_t w = frameWidth();
    // On a frame 640 wide, ends at x = 600 and x = 40 are 560 apart, at least 320, so the segment
    // is taken to cross the date line. A segment that really spans half the world would be read
    // the same way, so callers must pass shorter pieces.
    if (world && std::abs(int64_t{x2} - x1) >= w / 2) {
        // Across the date line: (x1, y1) becomes the end further right.
        if (x2 > x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const double t = std::fabs(double(w - x1) / double(x2 - x1));
        const int32_t ym = TruncateToInt32((y2 - y1) * t + y1);
        drawClippedLine(x1, y1, w, ym);
        drawClippedLine(0, ym, x2, y2);
        return;
    }
    drawClippedLine(x1, y1, x2, y2);
}

void CMap::DrawClippedSegment(const SPosition& p1, const SPosition& p2)
{
    // The world view leaves the region bounds at whatever they last were, so clipping against them
    // would cut lines wrongly.
    if (world) {
        DrawLatLonLine(p1, p2);
        return;
    }
    SPosition a, b;
    if (ClipLatLonLine(p1, p2, a, b)) DrawLatLonLine(a, b);
}

void CMap::DrawCircle(const SPosition& centre, double radius)
{
    // The radius becomes arc-seconds, used for both axes. Angle 0 is the northern point and the
    // sweep continues through east.
    const double reach = radius * kDegree / kFeetPerDegree;
    SPosition previous;
    for (int i = 0; i < kCirclePoints; ++i) {
        const double angle = i * kCircleStep;
        SPosition point = centre;
        point.latitude = centre.latitude + std::cos(angle) * reach;
        point.longitude = centre.longitude.value() + std::sin(angle) * reach;
        if (i > 0) DrawClippedSegment(previous, point);
        previous = point;
    }
}

void CMap::DrawRectangle(const SPosition& corner1, const SPosition& corner2)
{
    const SPosition corners[] = {
        SPosition(corner1.latitude, corner1.longitude.value(), 0.0),
        SPosition(corner1.latitude, corner2.longitude.value(), 0.0),
        SPosition(corner2.latitude, corner2.longitude.value(), 0.0),
        SPosition(corner2.latitude, corner1.longitude.value(), 0.0),
    };
    for (int i = 0; i < 4; ++i) DrawClippedSegment(corners[i], corners[(i + 1) % 4]);
}

void CMap::FillRectangle(const SPosition& corner1, const SPosition& corner2)
{
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    LatLonToScreen(corner1, x1, y1);
    LatLonToScreen(corner2, x2, y2);
    const FrameBufferDesc& f = gFrameBuffer;
    const int colour = static_cast<int>(gColor & 0xFF);
    // The smaller y is the upper row. The fill is cut to the frame's limits, not to the region's
    // margin, so it can cover the margin.
    const int32_t top = std::max(std::min(y1, y2), f.yMin);
    const int32_t bottom = std::min(std::max(y1, y2), f.yMax);
    const auto fill = [&](int32_t left, int32_t right) {
        fillRect(std::max(left, f.xMin), top, std::min(right, f.xMax), bottom, colour);
    };
    if (world && x2 < x1) {
        // Across the date line: the east side wrapped to the left.
        fill(x1, frameWidth() - 1);
        fill(0, x2);
        return;
    }
    fill(std::min(x1, x2), std::max(x1, x2));
}

void CMap::DrawCursor()
{
    // The mouse position is taken over before the visibility test because DrawStatus and the zoom
    // commands read the cursor even when the cross is hidden.
    if (gCadMouse.held) {
        cursorX = gCadMouse.x;
        cursorY = gCadMouse.y;
    }
    if (!cursorVisible) return;
    gColor = 5;
    drawClippedLine(cursorX - kCrossArm, cursorY, cursorX + kCrossArm, cursorY);
    drawClippedLine(cursorX, cursorY - kCrossArm, cursorX, cursorY + kCrossArm);
}

void CMap::ZoomToGlobeTiles(int32_t x, int32_t z, int32_t count)
{
    // From the south-west corner of the first tile to that of the tile
    // `count` further on both ways; rows grow northward, and the corners past
    // the last row and column (256) are the pole and longitude 360.
    SPosition southWest;
    CGlobe::GetGlobeTileCorner(southWest, x, z);
    const SPosition northEast(CGlobe::GlobeTileSouthLatitude(z + count), (x + count) * kFullCircle / kGlobeTiles, 0.0);
    SetRegion(southWest, northEast);
}

// Words are split off copies, so a command that matches only in part, such as "zoom globe" without
// "tile", still reaches CCad whole at the end. A recognised command passes on only the words after
// it.
void CMap::ExecuteCommand(const VRKStr& line)
{
    VRKStr rest(line);
    const VRKStr word = rest.splitFirstWord();
    if (word == "load") {
        const VRKStr name = rest.splitFirstWord();
        LoadFile(name.getText());
        SetWorld();
        CCad::ExecuteCommand(rest);
        return;
    }
    if (word == "full") {
        SetWorld();
        CCad::ExecuteCommand(rest);
        return;
    }
    if (word == "zoom") {
        VRKStr afterZoom(rest);
        const VRKStr what = afterZoom.splitFirstWord();
        if (what == "usa") {
            SetRegion(SPosition(83700.0, 836325.0, 0.0), SPosition(178200.0, 1077300.0, 0.0));
            CCad::ExecuteCommand(afterZoom);
            return;
        }
        if (what == "equator") {
            SetRegion(SPosition(-108000.0, -108000.0, 0.0), SPosition(108000.0, 108000.0, 0.0));
            CCad::ExecuteCommand(afterZoom);
            return;
        }
        if (what == "globe" || what == "super") {
            VRKStr afterTile(afterZoom);
            if (afterTile.splitFirstWord() == "tile") {
                VRKStr afterNumbers(afterTile);
                const VRKStr xText = afterNumbers.splitFirstWord();
                int32_t x = 0, z = 0;
                // The numbers can be left out only at the end of the line, since any word after
                // "tile" is read as x. The tile under the cursor in the current view is then used.
                if (xText.getLength() == 0) {
                    const SPosition under = ScreenToPosition(cursorX, cursorY);
                    x = CGlobe::GlobeTileX(under);
                    z = CGlobe::GlobeTileZ(under);
                    afterNumbers = afterTile;
                } else {
                    x = xText.toInt();
                    z = afterNumbers.splitFirstWord().toInt();
                    if (x < 0 || x >= kGlobeTiles || z < 0 || z >= kGlobeTiles)
                        VRK_RAISE("zoom: globe tile out of range", gMsgInternalError);
                }
                // Both forms take globe tile numbers. For a super tile the integer division finds
                // its first tile: x = 37 gives 16 * 2 = 32, and the view covers columns 32 to 47.
                if (what == "globe")
                    ZoomToGlobeTiles(x, z, 1);
                else
                    ZoomToGlobeTiles(kSuperTile * (x / kSuperTile), kSuperTile * (z / kSuperTile), kSuperTile);
                CCad::ExecuteCommand(afterNumbers);
                return;
            }
        }
    }
    CCad::ExecuteCommand(line);
}

void CMap::ProcessInput()
{
    using namespace cad_keys;
    const bool shift = gKeyState[kLeftShift] != 0;
    struct SArrow {
        int key;
        int32_t dx, dy;
    };
    static constexpr SArrow kArrows[] = {{kLeft, -1, 0}, {kRight, 1, 0}, {kUp, 0, -1}, {kDown, 0, 1}};
    for (const SArrow& arrow : kArrows) {
        // Arrow keys stay set, so a held key acts on every call. M and Esc below are cleared, so
        // one press acts once.
        if (!gKeyState[arrow.key]) continue;
        // Screen y grows southward; the map's latitude northward.
        if (shift) {
            Pan(-arrow.dy * kDegree, arrow.dx * kDegree);
            continue;
        }
        cursorX += 2 * arrow.dx;
        cursorY += 2 * arrow.dy;
        const int32_t w = frameWidth(), h = frameHeight();
        if (cursorX < 1 || cursorX > w - 1) {
            // The inner max keeps the upper limit from dropping below the lower one on a frame
            // under two pixels wide, which std::clamp forbids. Pushing against the edge then
            // scrolls the region by one degree.
            cursorX = std::clamp(cursorX, 1, std::max(1, w - 1));
            Pan(0.0, arrow.dx * kDegree);
        }
        if (cursorY < 1 || cursorY > h - 1) {
            cursorY = std::clamp(cursorY, 1, std::max(1, h - 1));
            Pan(-arrow.dy * kDegree, 0.0);
        }
    }
    if (gKeyState[kKeyM]) {
        gKeyState[kKeyM] = 0;
        ExecuteCommand(VRKStr(gCadMouse.held ? "return mouse" : "use mouse"));
    }
    if (closeOnEsc && gKeyState[kEsc]) {
        gKeyState[kEsc] = 0;
        Close();
    }
    CCad::ProcessInput();
}

void CMap::DrawStatus()
{
    const SPosition at = ScreenToPosition(cursorX, cursorY);
    const int32_t tileX = CGlobe::GlobeTileX(at);
    const int32_t tileZ = CGlobe::GlobeTileZ(at);
    const int32_t bottom = gFrameBuffer.yMax;
    char text[96];
    // The figures are arc-seconds, so 45 degrees north reads 162000.00. These lines occupy rows 3
    // to 5 from the bottom; CWeatherMap::StatusLines uses rows 1 and 6 to 11.
    std::snprintf(text, sizeof text, "cursor: %5.2f lat %5.2f lon", at.latitude, at.longitude.value());
    drawText(text, 7, bottom - 4 * kStatusLine);
    std::snprintf(text, sizeof text, "globe tile: %d,%d", tileX, tileZ);
    drawText(text, 7, bottom - 3 * kStatusLine);
    std::snprintf(text, sizeof text, "super tile: %d,%d", tileX / kSuperTile, tileZ / kSuperTile);
    drawText(text, 7, bottom - 5 * kStatusLine);
}
