/*
 * Carries out the editor's text commands on gShapeModel. A command that asks for input checks the
 * answers first and leaves the model untouched when one is unusable. New polygons pass through
 * appendPolygon(), which takes the current part and colour and computes the plane from points
 * already in the model, so the generators add their points before their quads. Polygons refer to
 * points by index, so removing a point also means renumbering corners.
 */
#include "models/shape/point_editing.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "models/shape/shape_model.h"
#include "models/shape/shape_reducers.h"
#include "models/shape/shape_screen.h"
#include "models/shape/shape_view_state.h"
#include "render/video/frame_buffer.h"

namespace {

constexpr double kPointEditingPi = 3.14159265358979323846;
// Quarter turns of the engine's 1/65536-turn angles: round, then keep the
// two top bits.
constexpr int kHalfQuarter = 0x2000;
constexpr int kQuarterBits = 0xC000;

// The corner count is not checked here: callers pass four corners, or a list that
// addPolygonFromList() has already held below kShapeMaxCorners.
ShapePolygon flatPolygon(const std::vector<int>& corners)
{
    ShapePolygon p;
    p.kind = kShapeFlat;
    p.ncorners = static_cast<int>(corners.size());
    for (size_t k = 0; k < corners.size(); ++k) p.corners[k] = corners[k];
    // The generators may run with no part chosen: their quads go to part 0.
    p.part = std::max(gShapeModel.currentPart, 0);
    p.colour = gShapeModel.currentColour;
    p.initialColour = gShapeModel.currentColour;
    return p;
}

bool appendPolygon(const std::vector<int>& corners)
{
    ShapePolygon p = flatPolygon(corners);
    // Reads the corner points from the model, so they must have been added before this call.
    computePolygonPlane(gShapeModel, p);
    return gShapeModel.addPolygon(p) >= 0;
}

const std::string& partName(int part)
{
    // Static, so that the reference returned for an invalid part number stays valid after the
    // call.
    static const std::string none;
    return part >= 0 && part < gShapeModel.nparts ? gShapeModel.partNames[static_cast<size_t>(part)] : none;
}

// Pages `count` lines; a line for index i is drawn when `line` gives text.
template <typename Line>
void pageThrough(int count, Line line)
{
    // At least one line per page, or the loop below would never advance on a screen lower than one
    // text line.
    const int perPage = std::max(1, gFrameBuffer.ySize / shapeLineHeight());
    for (int start = 0; start < count; start += perPage) {
        shapeClear();
        // The row follows from the index, so an entry that `line` declines leaves a blank row
        // instead of pulling the next ones up.
        for (int i = start; i < count && i < start + perPage; ++i) {
            std::string text;
            if (line(i, text)) shapeText(i - start, text);
        }
        shapeShow();
        shapeWaitKey();
    }
    shapeEmptyKeys();
}

// Which of I)nside, O)utside, B)oth was chosen.
struct SSides {
    bool inside, outside;
};
// A key other than I, O or B leaves both sides false.
SSides sidesOf(int key) { return {key == 'I' || key == 'B', key == 'O' || key == 'B'}; }

// Returns a reference so that callers can change the coordinate in place. Any key but X and Y
// means z, so callers test isAxisKey() first.
float& axisOf(ShapePoint& p, int key) { return key == 'X' ? p.x : key == 'Y' ? p.y : p.z; }
bool isAxisKey(int key) { return key == 'X' || key == 'Y' || key == 'Z'; }

}  // namespace

// Stops quietly at the first thing that is not a number or not followed directly by a comma:
// "1,2,x" gives 1 and 2, and "4 ,5" gives just 4. Callers detect bad input by the length of the
// result.
std::vector<int> readIntList(const std::string& text, int most)
{
    std::vector<int> out;
    const char* at = text.c_str();
    while (static_cast<int>(out.size()) < most) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(at, &end, 10);
        if (end == at) break;
        out.push_back(static_cast<int>(value));
        if (*end != ',') break;
        at = end + 1;
    }
    return out;
}

// Follows the same stopping rules as readIntList(), so a short result is again the sign of bad
// input.
std::vector<float> readFloatList(const std::string& text, int most)
{
    std::vector<float> out;
    const char* at = text.c_str();
    while (static_cast<int>(out.size()) < most) {
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        if (end == at) break;
        out.push_back(value);
        if (*end != ',') break;
        at = end + 1;
    }
    return out;
}

bool shapeRoomFor(int points, int polygons)
{
    // Callers ask for their whole need at once, before adding anything, so that a full table
    // cannot leave a shape half built. Filling a table exactly is allowed.
    if (gShapeModel.npoints + points <= MAX_POINTS && gShapeModel.npoly + polygons <= MAX_POLYS) return true;
    shapeMessage(2, "Model is full.  Hit a key...");
    return false;
}

bool addQuad(int a, int b, int c, int d) { return appendPolygon({a, b, c, d}); }
// Reversing the corners turns the winding round, so the quad faces the other way on the same four
// points.
bool addQuadReversed(int a, int b, int c, int d) { return appendPolygon({d, c, b, a}); }

void addPolygonFromList()
{
    if (gShapeModel.currentPart == -1) return;
    shapeText(0, "Enter in point list going CW, ie 1,2,3");
    const std::vector<int> corners = readIntList(shapeInput("", 60, 1), kShapeMaxCorners);
    // A polygon needs three corners. The reader stops at kShapeMaxCorners, where a list of just
    // that length and a longer one look alike, so both are refused.
    if (corners.size() < 3 || corners.size() >= static_cast<size_t>(kShapeMaxCorners)) return;
    for (int c : corners)
        if (!gShapeModel.hasPoint(c)) return;
    if (!shapeRoomFor(0, 1)) return;
    appendPolygon(corners);
}

void listPolygons()
{
    const ShapeModel& m = gShapeModel;
    pageThrough(m.npoly, [&](int i, std::string& text) {
        const ShapePolygon& p = m.polys[static_cast<size_t>(i)];
        // Filters by part only while a part is chosen; with currentPart at -1 every polygon is
        // listed.
        if (gShapeViewer.showPartOnly && m.currentPart != -1 && p.part != m.currentPart) return false;
        text = shapeFormat("Poly %d :", i);
        for (int k = 0; k < p.ncorners; ++k) text += shapeFormat(" %d", p.corners[k]);
        text += shapeFormat(" Part : %s", partName(p.part).c_str());
        text += shapeFormat(" Color : %d", p.colour);
        return true;
    });
}

void listParts()
{
    pageThrough(gShapeModel.nparts, [&](int i, std::string& text) {
        text = shapeFormat("Part %d : %s", i, partName(i).c_str());
        return true;
    });
}

void deletePolygonPrompt()
{
    const std::string answer = shapeInput("Polygon # to delete : ", 20, 0);
    if (answer.empty()) return;
    char* end = nullptr;
    const long index = std::strtol(answer.c_str(), &end, 10);
    // An unmoved `end` tells text without a number from a typed 0, which is a valid index. Text
    // after the number is ignored, so "12x" means 12.
    if (end == answer.c_str() || index < 0 || index >= gShapeModel.npoly) return;
    deleteShapePolygon(static_cast<int>(index));
}

void deletePolygonRange()
{
    const std::vector<int> range = readIntList(shapeInput("Polygon range #s to delete (a,b) : ", 50, 0), 2);
    if (range.size() != 2) return;
    const int a = range[0], b = range[1];
    if (a < 0 || a > b || b >= gShapeModel.npoly) {
        shapeMessage(2, "Bad range.  Hit a key...");
        return;
    }
    // Works downwards so that a deletion that renumbers the polygons above it cannot shift one
    // still waiting: the range 3,5 goes 5, 4, 3.
    for (int i = b; i >= a; --i) deleteShapePolygon(i);
    shapeEmptyKeys();
}

void selectPart()
{
    std::string name = shapeInput("Part name : ", 19, 1);
    if (name.empty()) return;
    // Upper case before the search, so that "wing" selects an existing part WING instead of adding
    // a second one.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ShapeModel& m = gShapeModel;
    for (int i = 0; i < m.nparts; ++i)
        if (m.partNames[static_cast<size_t>(i)] == name) {
            m.currentPart = i;
            return;
        }
    // Tested after the search, so an existing part can still be chosen when the part table is
    // full.
    if (m.nparts >= MAX_PARTS) {
        shapeMessage(2, "Model is full.  Hit a key...");
        return;
    }
    m.partNames[static_cast<size_t>(m.nparts)] = fitName(name, kShapePartNameLength);
    m.currentPart = m.nparts++;
}

// Spins a profile around an axis through the first listed point. The remaining points are the
// profile, which is copied once per ring, and quads then join neighbouring rings.
void sweepPoints()
{
    ShapeModel& m = gShapeModel;
    if (m.currentPart == -1) return;
    shapeEmptyKeys();
    shapeText(0, "Sweep around X) Y) Z) axis : ");
    shapeShow();
    const int axis = shapeUpperKey();
    // Reads up to eight entries although six is the limit, so that a list that is too long is seen
    // and refused below rather than silently cut.
    const std::vector<int> list = readIntList(shapeInput("Enter in point list : ", 79, 1), 8);
    const std::string sectionText = shapeInput("Enter in # of sections : ", 10, 2);
    const int sections = std::atoi(sectionText.c_str());
    shapeText(3, "I)nside, O)utside, B)oth ?");
    shapeShow();
    const SSides sides = sidesOf(shapeUpperKey());
    if (list.empty() || list.size() > 6 || sections < 1) return;
    for (int index : list)
        if (!gShapeModel.hasPoint(index)) return;
    // The pivot is not part of the profile. For four listed points and 8 sections the profile is
    // 3, giving 9 rings or 27 points and 8 * 2 = 16 quads per side.
    const int profile = static_cast<int>(list.size()) - 1;
    const int quadsPerSide = sections * std::max(profile - 1, 0);
    if (!shapeRoomFor((sections + 1) * profile, quadsPerSide * (sides.inside + sides.outside))) return;

    const ShapePoint pivot = m.points[static_cast<size_t>(list[0])];
    const int first = m.npoints;
    const double step = 360.0 / sections;
    // One ring more than there are sections: with 8 sections ring 1 lies at 45 degrees and ring 9
    // at 405, on top of it. That closes the shape without wrapping indices back to the first ring.
    for (int k = 1; k <= sections + 1; ++k) {
        const double theta = k * step * kPointEditingPi / 180.0;
        const double s = std::sin(theta), c = std::cos(theta);
        for (int j = 1; j <= profile; ++j) {
            const ShapePoint q = m.points[static_cast<size_t>(list[static_cast<size_t>(j)])];
            // Starting from a copy keeps the coordinate along the sweep axis. Only the distance
            // from the pivot's axis is taken from the other two, so the angle at which a profile
            // point was placed has no effect.
            ShapePoint n = q;
            if (axis == 'X') {
                const double r = std::hypot(q.y - pivot.y, q.z - pivot.z);
                n.y = static_cast<float>(pivot.y + r * s);
                n.z = static_cast<float>(pivot.z + r * c);
            } else if (axis == 'Y') {
                const double r = std::hypot(q.x - pivot.x, q.z - pivot.z);
                n.x = static_cast<float>(pivot.x + r * c);
                n.z = static_cast<float>(pivot.z + r * s);
            } else {
                const double r = std::hypot(q.x - pivot.x, q.y - pivot.y);
                n.x = static_cast<float>(pivot.x + r * c);
                n.y = static_cast<float>(pivot.y + r * s);
            }
            m.addPoint(n);
        }
    }
    // Both sides share the same ring points; choosing both makes two quads of opposite winding at
    // each place.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0 ? !sides.inside : !sides.outside) continue;
        for (int k = 0; k < sections; ++k)
            for (int j = 0; j + 1 < profile; ++j) {
                // `a` is point j of ring k and `e` is point j + 1 of the next ring. With first 100
                // and a profile of 3, the first quad is 100, 101, 104, 103.
                const int a = first + k * profile + j;
                const int e = first + (k + 1) * profile + j + 1;
                if (pass == 0)
                    addQuadReversed(a, a + 1, e, e - 1);
                else
                    addQuad(a, a + 1, e, e - 1);
            }
    }
}

void makeBox()
{
    ShapeModel& m = gShapeModel;
    if (m.currentPart == -1) return;
    std::vector<float> size = readFloatList(shapeInput("Enter in X,Y,Z box dimentions : ", 79, 0), 3);
    // Pads missing values with -1, so the three reads below are valid and an incomplete answer
    // fails the size test.
    size.resize(3, -1.0f);
    const std::vector<float> centre = readFloatList(shapeInput("Enter in X,Y,Z box center : ", 79, 1), 3);
    shapeText(2, "I)nside, O)utside, B)oth ?");
    shapeShow();
    const SSides sides = sidesOf(shapeUpperKey());
    // Written as a negated comparison so that a typed NaN is refused too.
    if (!(size[0] > 0 && size[1] > 0 && size[2] > 0) || centre.size() != 3) {
        shapeEmptyKeys();
        return;
    }
    if (!shapeRoomFor(8, 6 * (sides.inside + sides.outside))) return;
    const float hx = size[0] / 2, hy = size[1] / 2, hz = size[2] / 2;
    const float corners[4][2] = {{hx, hz}, {-hx, hz}, {-hx, -hz}, {hx, -hz}};
    const int first = m.npoints;
    // Points 0 to 3 are the corners at low y and 4 to 7 the same corners at high y, so i and i + 4
    // share an edge. A 2,4,6 box at the origin has point 0 at 1,-2,3 and point 4 at 1,2,3.
    for (float dy : {-hy, hy})
        for (const auto& c : corners) m.addPoint({centre[0] + c[0], centre[1] + dy, centre[2] + c[1], 0, 0});
    // Four side faces, then the high y and low y faces. kOutside lists the same faces in the same
    // order with opposite winding, and both depend on the point order above.
    static constexpr int kInside[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}, {3, 2, 1, 0}};
    static constexpr int kOutside[6][4] = {{1, 0, 4, 5}, {2, 1, 5, 6}, {3, 2, 6, 7}, {0, 3, 7, 4}, {7, 6, 5, 4}, {0, 1, 2, 3}};
    if (sides.inside)
        for (const auto& q : kInside) addQuad(first + q[0], first + q[1], first + q[2], first + q[3]);
    if (sides.outside)
        for (const auto& q : kOutside) addQuad(first + q[0], first + q[1], first + q[2], first + q[3]);
    shapeEmptyKeys();
}

void biasModel()
{
    ShapeModel& m = gShapeModel;
    const std::string answer = shapeInput("Bias around what point? (or -1 for user-defined) : ", 10, 0);
    if (answer.empty()) return;
    const int index = std::atoi(answer.c_str());
    if (index < -1 || index > m.npoints - 1) {
        shapeMessage(2, "Invalid point.");
        return;
    }
    ShapePoint reference;
    if (index == -1) {
        const std::string value = shapeInput("Enter point : ", 50, 1);
        if (value.empty()) return;
        const float v = static_cast<float>(std::atof(value.c_str()));
        // One typed number serves for all three axes, since only the coordinate on the axis chosen
        // next is used.
        reference = {v, v, v, 0, 0};
    } else {
        reference = m.points[static_cast<size_t>(index)];
    }
    shapeText(2, "Which axis to use - X, Y, or Z? : ");
    shapeShow();
    const int key = shapeUpperKey();
    if (!isAxisKey(key)) return;
    // The reference point lands on 0 of the chosen axis: if it has x = 2.5, every point loses 2.5
    // in x.
    const float offset = axisOf(reference, key);
    for (int i = 0; i < m.npoints; ++i) axisOf(m.points[static_cast<size_t>(i)], key) -= offset;
}

void shiftModel()
{
    ShapeModel& m = gShapeModel;
    const std::string distance = shapeInput("Enter distance or location in feet : ", 10, 0);
    if (distance.empty()) return;
    const float d = static_cast<float>(std::atof(distance.c_str()));
    bool escaped = false;
    const std::string pointText = shapeInput("Press <Enter> or enter point to set to location : ", 20, 2, &escaped);
    // The flag tells Escape from an empty Enter, which is a valid answer and means a relative
    // move.
    if (escaped) return;
    int index = -1;
    if (!pointText.empty()) {
        index = std::atoi(pointText.c_str());
        if (!gShapeModel.hasPoint(index)) {
            shapeMessage(4, "Invalid point.");
            return;
        }
    }
    shapeText(4, "Which axis to use - X, Y, or Z? : ");
    shapeShow();
    const int key = shapeUpperKey();
    if (!isAxisKey(key)) return;
    // Worked out before the loop because the loop moves the reference point as well. For location
    // 10 and a point at 4 the whole model moves by 6.
    const float move = index < 0 ? d : d - axisOf(m.points[static_cast<size_t>(index)], key);
    for (int i = 0; i < m.npoints; ++i) axisOf(m.points[static_cast<size_t>(i)], key) += move;
}

void realignModel(int pitch, int bank, int heading)
{
    shapeClear();
    shapeText(0, "Realign object");
    // Adding half a quarter before masking rounds to the nearest quarter: 0x1FFF becomes 0, 0x3000
    // becomes 0x4000 or 90 degrees, and 0xE000 wraps round to 0.
    const auto radians = [](int angle) { return ((angle + kHalfQuarter) & kQuarterBits) * 2.0 * kPointEditingPi / 65536.0; };
    const double p = radians(pitch), b = radians(bank), h = radians(heading);
    const double s1 = std::sin(p), c1 = std::cos(p), s2 = std::sin(b), c2 = std::cos(b);
    const double s3 = std::sin(h), c3 = std::cos(h);
    ShapeModel& m = gShapeModel;
    for (int i = 0; i < m.npoints; ++i) {
        ShapePoint& pt = m.points[static_cast<size_t>(i)];
        // Copies, because the three results below each need the old coordinates.
        const double x = pt.x, y = pt.y, z = pt.z;
        // Bank about z is applied first, then pitch about x, then heading about y, multiplied out
        // into one matrix. A bank of 0x4000 alone takes 1,0,0 to 0,1,0.
        pt.x = static_cast<float>((c2 * c3 + s1 * s2 * s3) * x + (s1 * c2 * s3 - s2 * c3) * y + (c1 * s3) * z);
        pt.y = static_cast<float>((c1 * s2) * x + (c1 * c2) * y - s1 * z);
        pt.z = static_cast<float>((s1 * s2 * c3 - c2 * s3) * x + (s1 * c2 * c3 + s2 * s3) * y + (c1 * c3) * z);
    }
    if (m.gouraud) computeVertexNormals(m);
}

void deletePointPrompt()
{
    ShapeModel& m = gShapeModel;
    const std::string answer = shapeInput("Point to delete : ", 19, 1);
    if (answer.empty()) return;
    char* end = nullptr;
    const long index = std::strtol(answer.c_str(), &end, 10);
    if (end == answer.c_str() || index < 0 || index >= m.npoints) return;
    // A point still used as a corner is refused, which also guarantees that no corner equals the
    // deleted index when the corners are renumbered below.
    for (int i = 0; i < m.npoly; ++i) {
        const ShapePolygon& p = m.polys[static_cast<size_t>(i)];
        for (int k = 0; k < p.ncorners; ++k)
            if (p.corners[k] == index) {
                shapeMessage(2, shapeFormat("Point %d is in use.  Hit a key...", static_cast<int>(index)));
                return;
            }
    }
    // Points and normals share one index, so both close the gap in step. The moves end at npoints,
    // the part of the tables in use.
    std::move(m.points.begin() + index + 1, m.points.begin() + m.npoints, m.points.begin() + index);
    std::move(m.normals.begin() + index + 1, m.normals.begin() + m.npoints, m.normals.begin() + index);
    --m.npoints;
    for (int i = 0; i < m.npoly; ++i) {
        ShapePolygon& p = m.polys[static_cast<size_t>(i)];
        // Corners beyond the removed point follow it down by one: after deleting point 5, corner 8
        // becomes 7.
        for (int k = 0; k < p.ncorners; ++k)
            if (p.corners[k] > index) --p.corners[k];
    }
}
