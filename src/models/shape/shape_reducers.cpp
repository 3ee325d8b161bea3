/*
 * Lowers the point and polygon counts of gShapeModel in place: it welds nearby points, deletes
 * duplicate and collapsed polygons, and joins neighbours into one triangle or quad. The
 * whole-model passes clean up first, test pairs by normal, shared points and texture, and repeat
 * until a count stops falling. Polygons refer to points by index, so a weld rewrites corners and
 * then closes the gaps in the point list. The counts npoly and npoints mark what is in use, and
 * deleting a polygon shifts the later ones down, so an index or reference past it then means
 * another polygon. Stored normals are compared as they stand, so planes have to be computed
 * beforehand.
 */
#include "models/shape/shape_reducers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>
#include <strings.h>

#include "models/shape/shape_screen.h"

namespace {

constexpr double kShapeReducersPi = 3.14159265358979323846;
// A corner loop that turns by less than this is not convex and flat.
constexpr double kConvexQuadSum = 359.5;
// A corner this straight is dropped or moved off the second place, where it
// would spoil the plane taken from the first three corners.
constexpr double kStraightCorner = 170.0;
// A corner straighter than this adds nothing to a joined outline, so mergePolygonPair drops it.
constexpr double kCollinearCorner = 179.98;
// A merged quad whose plane turned further than this from the triangle's
// was wound the wrong way.
constexpr double kFlippedDegrees = 30.0;
// Used when the user leaves the angle blank, and when the reducer runs without prompts.
constexpr float kDefaultPolygonTolerance = 8.5f;

ShapeModel& shapeReducersModel() { return gShapeModel; }
ShapePolygon& poly(int i) { return gShapeModel.polys[static_cast<size_t>(i)]; }
const ShapePoint& shapeReducersPointAt(int i) { return gShapeModel.points[static_cast<size_t>(i)]; }

// Compares the dot product with the cosine of the limit, which needs unit normals; 8.5 degrees
// asks for a dot product of about 0.989. A zero normal gives 0 and so fails at any limit from 0 to
// 90 degrees.
bool withinAngle(const float a[3], const float b[3], double degrees)
{
    const double dot = double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
    return dot >= std::cos(degrees * kShapeReducersPi / 180.0);
}

bool isZero(const float n[3]) { return n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f; }

// Corner k and its texture coordinates, as one unit that moves together.
struct SCorner {
    int point;
    float u, v;
};

SCorner cornerOf(const ShapePolygon& p, int k) { return {p.corners[k], p.u[k], p.v[k]}; }

// Replaces the whole corner loop, and the caller must see that it fits the polygon's arrays. The
// stored normal is left as it was, so the plane has to be computed again if the shape changed.
void setCorners(ShapePolygon& p, const std::vector<SCorner>& corners)
{
    p.ncorners = static_cast<int>(corners.size());
    for (size_t k = 0; k < corners.size(); ++k) {
        p.corners[k] = corners[k].point;
        p.u[k] = corners[k].u;
        p.v[k] = corners[k].v;
    }
}

std::vector<SCorner> cornersOf(const ShapePolygon& p)
{
    std::vector<SCorner> out;
    for (int k = 0; k < p.ncorners; ++k) out.push_back(cornerOf(p, k));
    return out;
}

// A zero normal from the first three corners drops the second corner; a
// nearly straight second corner is moved to the end instead.
void repairStart(ShapePolygon& p)
{
    // Both tests below depend on this: the first reads the fresh normal, and a normal left from an
    // earlier shape would hide a bad start.
    computePolygonPlane(shapeReducersModel(), p);
    std::vector<SCorner> c = cornersOf(p);
    if (isZero(p.normal)) {
        c.erase(c.begin() + 1);
    } else if (cornerAngle(p, 1) > kStraightCorner) {
        // Rotating left by one turns A B C D into B C D A: the straight corner B becomes the
        // first, C the second, and the winding stays the same.
        std::rotate(c.begin(), c.begin() + 1, c.end());
    } else {
        return;
    }
    setCorners(p, c);
}

void showResult(int mode, const std::string& text)
{
    // The mode rule shared by the reducers: negative is silent, 0 shows the text and goes on,
    // positive also waits for a key.
    if (mode < 0) return;
    shapeClear();
    shapeTextLines(0, mode > 0 ? text + "\n\nHit a key..." : text);
    shapeShow();
    if (mode > 0) {
        shapeWaitKey();
        shapeEmptyKeys();
    }
}

void showScanning(int mode, const char* text)
{
    if (mode < 0) return;
    shapeClear();
    shapeText(0, text);
    shapeShow();
}

// The index of the highest polygon that uses each point; -1 for none.
std::vector<int> lastUsers()
{
    std::vector<int> last(static_cast<size_t>(shapeReducersModel().npoints), -1);
    for (int i = 0; i < shapeReducersModel().npoly; ++i)
        for (int k = 0; k < poly(i).ncorners; ++k) {
            const int p = poly(i).corners[k];
            // Later polygons overwrite earlier ones, which is what leaves the highest index.
            // Corners outside the point range are skipped.
            if (p >= 0 && p < shapeReducersModel().npoints) last[static_cast<size_t>(p)] = i;
        }
    return last;
}

// One pass of the vertex reducer: points within the tolerance on every axis
// take the earliest in x order as their target.
void vertexPass(float tolerance, bool checkNormals, float angleTolerance)
{
    const int n = shapeReducersModel().npoints;
    std::vector<int> target(static_cast<size_t>(n));
    std::iota(target.begin(), target.end(), 0);
    std::vector<int> order = target;
    // Sorting by x lets the inner loop stop early. Equal x falls back to the index, so the choice
    // of target does not depend on the sort.
    std::sort(order.begin(), order.end(), [](int a, int b) {
        return shapeReducersPointAt(a).x != shapeReducersPointAt(b).x ? shapeReducersPointAt(a).x < shapeReducersPointAt(b).x : a < b;
    });
    const std::vector<int> last = checkNormals ? lastUsers() : std::vector<int>{};
    for (size_t i = 0; i < order.size(); ++i) {
        const int p = order[i];
        // A point already welded never becomes a target itself, so there are no chains to follow.
        // With x at 0, 0.06 and 0.12 and a tolerance of 0.1, the second joins the first, but the
        // third stays, being too far from the first.
        if (target[static_cast<size_t>(p)] != p) continue;
        const ShapePoint& a = shapeReducersPointAt(p);
        for (size_t j = i + 1; j < order.size(); ++j) {
            const int q = order[j];
            const ShapePoint& b = shapeReducersPointAt(q);
            // All later points lie at least as far along x, so none of them can match either.
            if (b.x > a.x + tolerance) break;
            if (target[static_cast<size_t>(q)] != q) continue;
            // The comparison is strict: points exactly one tolerance apart stay separate, and a
            // tolerance of 0 welds nothing, not even coincident points.
            if (!(std::fabs(b.x - a.x) < tolerance && std::fabs(b.y - a.y) < tolerance &&
                  std::fabs(b.z - a.z) < tolerance))
                continue;
            if (checkNormals) {
                // A point that no polygon uses has no normal to compare.
                const int pa = last[static_cast<size_t>(p)], pb = last[static_cast<size_t>(q)];
                // Compares the normals of the last polygon using each point, not an average over
                // all its polygons.
                if (pa >= 0 && pb >= 0 && !withinAngle(poly(pa).normal, poly(pb).normal, angleTolerance)) continue;
            }
            target[static_cast<size_t>(q)] = p;
        }
    }
    for (int i = 0; i < shapeReducersModel().npoly; ++i)
        for (int k = 0; k < poly(i).ncorners; ++k) {
            int& c = poly(i).corners[k];
            if (c >= 0 && c < n) c = target[static_cast<size_t>(c)];
        }
    // Welded points have lost their users and disappear here, which lowers npoints, the count
    // vertexReducer watches to know when to stop. Points that had no user to begin with go as
    // well.
    removeUnusedVertices();
}

// Tells whether two polygons are worth handing to mergeTriangles, which relies on the three-corner
// test made here and does not repeat it.
bool qualifies(int a, int b, float tolerance, bool respectParts)
{
    const ShapePolygon& p = poly(a);
    const ShapePolygon& q = poly(b);
    return p.ncorners == 3 && q.ncorners == 3 && withinAngle(p.normal, q.normal, tolerance) &&
           sharesTwoPoints(p, q) && drawnWithSameTexture(p, q) && (!respectParts || p.part == q.part);
}

void polygonReducer(bool full, float tolerance, bool respectParts, int mode)
{
    showScanning(mode, "Scanning polygons...");
    const int before = shapeReducersModel().npoly;
    // qualifies compares stored normals, so each one is brought up to date before any pair is
    // tested.
    for (int i = 0; i < shapeReducersModel().npoly; ++i) computePolygonPlane(shapeReducersModel(), poly(i));
    removeDuplicatePolygons(respectParts);
    // A repeated corner would be counted twice when shared points are counted, and a good pair
    // would then be refused.
    removeRepeatedCorners();
    if (full) {
        int count = -1;
        // Each merge removes one polygon, so an unchanged count means a whole round found nothing
        // more to join.
        while (count != shapeReducersModel().npoly) {
            count = shapeReducersModel().npoly;
            for (int i = 0; i < shapeReducersModel().npoly; ++i)
                for (int j = i + 1; j < shapeReducersModel().npoly && poly(i).ncorners == 3;) {
                    // After a merge, slot j holds the next polygon, so j stays. The inner loop
                    // normally ends there because polygon i is now a quad, but it goes on if
                    // repairStart cut the result back to a triangle.
                    if (qualifies(i, j, tolerance, respectParts) && mergeTriangles(i, j)) continue;
                    ++j;
                }
        }
    } else {
        // Tries list neighbours only. With triangles 0 1 2 3, joining 0 and 1 moves 2 and 3 down
        // to slots 1 and 2, so the next step tests those two together.
        for (int i = 0; i + 1 < shapeReducersModel().npoly; ++i)
            if (qualifies(i, i + 1, tolerance, respectParts)) mergeTriangles(i, i + 1);
    }
    removeDuplicatePolygons(respectParts);
    removeRepeatedCorners();
    // Comes last because the merges and clean-ups above can drop corners and leave points without
    // a user.
    removeUnusedVertices();
    ++shapeReducersModel().reducerPasses[kPolygonPasses];
    showResult(mode, shapeFormat("Original polygons: %d    New total: %d\n\nTotal passes: %d", before,
                                 shapeReducersModel().npoly, shapeReducersModel().reducerPasses[kPolygonPasses]));
}

// Asks for the settings when mode is 1 or more; otherwise it runs with the default angle and lets
// different parts join. Escape at either question leaves before the model is touched.
void polygonReducerPrompted(bool full, int mode)
{
    float tolerance = kDefaultPolygonTolerance;
    bool respectParts = false;
    if (mode >= 1) {
        shapeClear();
        bool escaped = false;
        const std::string angle = shapeInput("Enter tolerance angle [8.5] : ", 20, 0, &escaped);
        if (escaped) return;
        // Text that is not a number reads as 0, which demands practically parallel normals.
        if (!angle.empty()) tolerance = static_cast<float>(std::atof(angle.c_str()));
        const std::string parts = shapeInput("Ignore different part names? [y] : ", 10, 1, &escaped);
        if (escaped) return;
        respectParts = !parts.empty() && (parts[0] == 'n' || parts[0] == 'N');
    }
    polygonReducer(full, tolerance, respectParts, mode);
}

}  // namespace

// Gives the unsigned angle at corner k in degrees, from 0 to 180, so a reflex corner of 240
// degrees reads as 120. The neighbours wrap round the loop, and adding n before the modulo keeps
// the index from going negative at corner 0.
double cornerAngle(const ShapePolygon& polygon, int k)
{
    const int n = polygon.ncorners;
    const ShapePoint& a = shapeReducersPointAt(polygon.corners[(k + n - 1) % n]);
    const ShapePoint& b = shapeReducersPointAt(polygon.corners[k]);
    const ShapePoint& c = shapeReducersPointAt(polygon.corners[(k + 1) % n]);
    double u[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    double w[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    // An edge of zero length keeps this value and gives an angle of 0, which avoids a division by
    // zero.
    double cosine = 1.0;
    if (lu > 0.0 && lw > 0.0) cosine = (u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) / (lu * lw);
    // Rounding can push the cosine slightly past -1 or 1, where acos would return NaN.
    if (cosine <= -1.0) return 180.0;
    if (cosine >= 1.0) return 0.0;
    return std::acos(cosine) * 180.0 / kShapeReducersPi;
}

// A flat convex quad adds up to 360 degrees; a bent or reflex one gives less. Interior angles of
// 240, 40, 40 and 40 read as 120 + 120 = 240, which mergeTriangles refuses.
double angleSum(const ShapePolygon& polygon)
{
    double sum = 0.0;
    for (int k = 0; k < polygon.ncorners; ++k) sum += cornerAngle(polygon, k);
    return sum;
}

// Moves the later polygons down one slot and lowers npoly without shrinking the vector. A loop
// that deletes at its current index must not advance, or it skips a polygon.
void deleteShapePolygon(int index)
{
    ShapeModel& m = shapeReducersModel();
    if (index < 0 || index >= m.npoly) return;
    std::move(m.polys.begin() + index + 1, m.polys.begin() + m.npoly, m.polys.begin() + index);
    --m.npoly;
}

// Counts matching corner pairs and wants exactly two, so two triangles on the same three points do
// not pass.
bool sharesTwoPoints(const ShapePolygon& a, const ShapePolygon& b)
{
    int count = 0;
    for (int i = 0; i < a.ncorners; ++i)
        for (int j = 0; j < b.ncorners; ++j) count += a.corners[i] == b.corners[j];
    return count == 2;
}

// Polygons that are not textured count as having an empty name, so two of them match whatever else
// differs. Case is ignored.
bool drawnWithSameTexture(const ShapePolygon& a, const ShapePolygon& b)
{
    // The source names are empty for all but crammed models; the texture
    // names are what the polygons are drawn with.
    const char* first = a.kind == kShapeTextured ? a.texture.c_str() : "";
    const char* second = b.kind == kShapeTextured ? b.texture.c_str() : "";
    return strcasecmp(first, second) == 0;
}

// Compares the normals as scaled integers cut towards zero. At scale 100, 0.996 and 0.989 become
// 99 and 98, which pass with a tolerance of 2 but not with 1.
bool sameNormal(const ShapePolygon& a, const ShapePolygon& b, float scale, int tolerance)
{
    for (int c = 0; c < 3; ++c) {
        const int x = static_cast<int>(a.normal[c] * scale), y = static_cast<int>(b.normal[c] * scale);
        if (std::abs(x - y) >= tolerance) return false;
    }
    return true;
}

// Closes the gaps in the point list in three steps: mark the used points, move them down, rewrite
// the corners. With points 1 and 3 of five unused, 0, 2 and 4 become 0, 1 and 2.
void removeUnusedVertices()
{
    ShapeModel& m = shapeReducersModel();
    std::vector<int> renumber(static_cast<size_t>(m.npoints), -1);
    for (int i = 0; i < m.npoly; ++i)
        for (int k = 0; k < poly(i).ncorners; ++k) {
            const int p = poly(i).corners[k];
            if (p >= 0 && p < m.npoints) renumber[static_cast<size_t>(p)] = 0;
        }
    int used = 0;
    for (int p = 0; p < m.npoints; ++p) {
        if (renumber[static_cast<size_t>(p)] < 0) continue;
        // The new index is never above the old one, so moving in place overwrites nothing still to
        // be read. The normal moves too, to stay with its point.
        m.points[static_cast<size_t>(used)] = m.points[static_cast<size_t>(p)];
        m.normals[static_cast<size_t>(used)] = m.normals[static_cast<size_t>(p)];
        renumber[static_cast<size_t>(p)] = used++;
    }
    for (int i = 0; i < m.npoly; ++i)
        for (int k = 0; k < poly(i).ncorners; ++k) {
            int& c = poly(i).corners[k];
            if (c >= 0 && c < m.npoints) c = renumber[static_cast<size_t>(c)];
        }
    // Set last, because the corner rewrite above still checks against the old count.
    m.npoints = used;
}

void removeDegenerateTriangles()
{
    for (int i = 0; i < shapeReducersModel().npoly;) {
        const ShapePolygon& p = poly(i);
        if (p.ncorners == 3 &&
            (p.corners[0] == p.corners[1] || p.corners[1] == p.corners[2] || p.corners[0] == p.corners[2])) {
            deleteShapePolygon(i);
            continue;
        }
        ++i;
    }
}

// Duplicates have the same corners in the same order from the same start, so 1 2 3 and 2 3 1 both
// stay, as does a reversed back face. The earlier polygon is kept, and differing textures do not
// save the later one.
void removeDuplicatePolygons(bool respectParts)
{
    for (int i = 0; i < shapeReducersModel().npoly; ++i)
        for (int j = i + 1; j < shapeReducersModel().npoly;) {
            const ShapePolygon& a = poly(i);
            const ShapePolygon& b = poly(j);
            const bool same = a.ncorners == b.ncorners && std::equal(a.corners, a.corners + a.ncorners, b.corners) &&
                              (!respectParts || a.part == b.part);
            if (same) {
                deleteShapePolygon(j);
                continue;
            }
            ++j;
        }
}

void removeRepeatedCorners()
{
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < shapeReducersModel().npoly && !changed; ++i) {
            ShapePolygon& p = poly(i);
            for (int k = 0; k < p.ncorners && !changed; ++k)
                for (int l = k + 1; l < p.ncorners; ++l) {
                    if (p.corners[k] != p.corners[l]) continue;
                    std::vector<SCorner> c = cornersOf(p);
                    // Drops the earlier of the two and keeps the later with its texture
                    // coordinates: 4 7 7 9 becomes 4 7 9, while 4 7 4 shrinks to two corners and
                    // the polygon goes.
                    c.erase(c.begin() + k);
                    setCorners(p, c);
                    if (p.ncorners <= 2) deleteShapePolygon(i);
                    // Ends all the loops and restarts the scan, since the corner count has changed
                    // and, after a deletion, p refers to a different polygon.
                    changed = true;
                    break;
                }
        }
    }
}

// Joins triangle b into triangle a as a quad, with a's texture, part and shared-corner
// coordinates. A false return leaves the model unchanged, as the work is done on a copy.
bool mergeTriangles(int a, int b)
{
    ShapePolygon& p = poly(a);
    const ShapePolygon& q = poly(b);
    int sharedAt[3] = {0, 0, 0};
    int shared = 0, free = -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (p.corners[i] == q.corners[j]) {
                sharedAt[i] = 1;
                ++shared;
            }
    if (shared != 2) return false;
    for (int j = 0; j < 3; ++j)
        if (q.corners[j] != p.corners[0] && q.corners[j] != p.corners[1] && q.corners[j] != p.corners[2]) free = j;
    if (free < 0) return false;
    // The free corner goes between the two shared ones, which follow each
    // other round the triangle.
    std::vector<SCorner> quad = cornersOf(p);
    // With p as 1 2 3 and q as 3 2 4, the shared corners are at places 1 and 2, so 4 goes in after
    // place 1, giving 1 2 4 3. If places 0 and 2 are shared, the free corner goes at the end.
    const int insertAfter = sharedAt[0] && sharedAt[1] ? 0 : sharedAt[1] && sharedAt[2] ? 1 : 2;
    quad.insert(quad.begin() + insertAfter + 1, cornerOf(q, free));
    ShapePolygon merged = p;
    setCorners(merged, quad);
    if (angleSum(merged) < kConvexQuadSum) return false;

    const float before[3] = {p.normal[0], p.normal[1], p.normal[2]};
    repairStart(merged);
    computePolygonPlane(shapeReducersModel(), merged);
    if (!withinAngle(merged.normal, before, kFlippedDegrees)) {
        std::vector<SCorner> c = cornersOf(merged);
        // Reversing the loop turns the normal round. The start is then repaired again, because
        // different corners now come first.
        std::reverse(c.begin(), c.end());
        setCorners(merged, c);
        repairStart(merged);
        computePolygonPlane(shapeReducersModel(), merged);
    }
    // Stored before the deletion, while slot a is still the right one. If b is below a, the result
    // ends up at a - 1.
    p = merged;
    deleteShapePolygon(b);
    return true;
}

// Joins two polygons of any size along one shared edge, drops the corners that become straight,
// and accepts the result only if it is small enough. Nothing is written to the model until all the
// tests have passed.
bool mergePolygonPair(int a, int b)
{
    const ShapePolygon& p = poly(a);
    const ShapePolygon& q = poly(b);
    auto inOther = [](const ShapePolygon& x, int point) {
        return std::find(x.corners, x.corners + x.ncorners, point) != x.corners + x.ncorners;
    };
    int shared = 0;
    for (int i = 0; i < p.ncorners; ++i) shared += inOther(q, p.corners[i]);
    if (shared > 2) {
        shapeClear();
        shapeMessage(0, "ERROR: Polygons share more than 2 vertices!");
        return false;
    }
    if (shared != 2) return false;
    // The corner after which the shared pair ends, walking each polygon.
    auto pairEnd = [&](const ShapePolygon& x, const ShapePolygon& other) {
        // Returns the place of the second shared corner, wrapping from last to first. If the two
        // shared points are not neighbours in the loop there is no common edge, and the result is
        // -1.
        for (int k = 0; k < x.ncorners; ++k)
            if (inOther(other, x.corners[k]) && inOther(other, x.corners[(k + 1) % x.ncorners]))
                return (k + 1) % x.ncorners;
        return -1;
    };
    const int endA = pairEnd(p, q), endB = pairEnd(q, p);
    if (endA < 0 || endB < 0) return false;
    std::vector<SCorner> loop;
    // Walks p from just past the shared edge round to its start, then q's own corners, then p's
    // end of the edge. With p as 1 2 3 4 and q as 3 2 5 6 this gives 4 1 2 5 6 3. It needs q to
    // run along the edge the opposite way to p.
    for (int s = 1; s < p.ncorners - 1; ++s) loop.push_back(cornerOf(p, (endA + s) % p.ncorners));
    loop.push_back(cornerOf(p, (endA + p.ncorners - 1) % p.ncorners));
    for (int s = 1; s < q.ncorners - 1; ++s) loop.push_back(cornerOf(q, (endB + s) % q.ncorners));
    loop.push_back(cornerOf(p, endA));

    ShapePolygon merged = p;
    setCorners(merged, loop);
    std::vector<SCorner> kept;
    int dropped = 0;
    for (int k = 0; k < merged.ncorners; ++k) {
        // Angles are measured on the full loop, which stays whole until kept replaces it, so
        // dropping one corner does not affect the test of the next.
        if (cornerAngle(merged, k) > kCollinearCorner) {
            ++dropped;
            continue;
        }
        kept.push_back(cornerOf(merged, k));
    }
    if (dropped > 3) {
        shapeClear();
        shapeMessage(0, "ERROR: More than 3 vertices to delete!");
        return false;
    }
    setCorners(merged, kept);
    if (merged.ncorners >= 3 && cornerAngle(merged, 1) > kStraightCorner) {
        std::rotate(kept.begin(), kept.begin() + 1, kept.end());
        setCorners(merged, kept);
    }
    const bool triangles = p.ncorners == 3 && q.ncorners == 3;
    // Two triangles must come down to a single triangle here; joining them into a quad is left to
    // mergeTriangles. Larger polygons may end as a triangle or a quad.
    const bool accepted = triangles ? merged.ncorners == 3 : merged.ncorners == 3 || merged.ncorners == 4;
    if (!accepted) return false;
    computePolygonPlane(shapeReducersModel(), merged);
    poly(a) = merged;
    deleteShapePolygon(b);
    return true;
}

// Welds points until a pass changes nothing, then removes the triangles that collapsed. Without
// prompts, a negative angleTolerance turns the normals check off; with a positive mode, the
// answers decide that instead.
void vertexReducer(float tolerance, float angleTolerance, int mode)
{
    ShapeModel& m = shapeReducersModel();
    if (m.npoints <= 0) return;
    bool checkNormals = angleTolerance >= 0.0f;
    if (mode > 0) {
        shapeClear();
        bool escaped = false;
        const std::string tol = shapeInput("Enter tolerance [.1] : ", 20, 0, &escaped);
        if (escaped) return;
        if (!tol.empty()) tolerance = static_cast<float>(std::atof(tol.c_str()));
        const std::string normals = shapeInput("Check normals? [n] : ", 10, 1, &escaped);
        if (escaped) return;
        checkNormals = !normals.empty() && (normals[0] == 'y' || normals[0] == 'Y');
        // The caller's angle is replaced here, so a blank answer below means 90.
        angleTolerance = 90.0f;
        if (checkNormals) {
            const std::string angle = shapeInput("Enter angle tolerance [90.0] : ", 20, 2, &escaped);
            if (escaped) return;
            if (!angle.empty()) angleTolerance = static_cast<float>(std::atof(angle.c_str()));
        }
    }
    showScanning(mode, "Scanning vertices...");
    if (checkNormals) computeVertexNormals(m);
    const int pointsBefore = m.npoints, polysBefore = m.npoly;
    int count = -1;
    // With the normals check on, a weld can change which polygon is the last user of a point, so a
    // pair refused in one pass may be accepted in the next.
    while (count != m.npoints) {
        count = m.npoints;
        vertexPass(tolerance, checkNormals, angleTolerance);
    }
    // A weld can give a triangle the same point twice, leaving it without area.
    removeDegenerateTriangles();
    ++m.reducerPasses[kVertexPasses];
    showResult(mode, shapeFormat("Original vertices: %d    New total: %d\n\nTotal passes: %d\n\nPolys removed: %d",
                                 pointsBefore, m.npoints, m.reducerPasses[kVertexPasses], polysBefore - m.npoly));
}

void polygonReducerMenu()
{
    shapeClear();
    bool escaped = false;
    const std::string answer = shapeInput("Enter 1 for full pass or 2 for single pass [1] : ", 10, 0, &escaped);
    if (escaped) return;
    // Any answer other than blank, 1 or 2 leaves the menu without doing anything.
    if (answer.empty() || answer == "1")
        polygonReducerFull(1);
    else if (answer == "2")
        polygonReducerSingle(1);
}

void polygonReducerFull(int mode) { polygonReducerPrompted(true, mode); }
void polygonReducerSingle(int mode) { polygonReducerPrompted(false, mode); }

// Runs the full reduction with the caller's settings and asks no questions; display affects just
// the messages and the wait for a key.
void mergeCoplanarTriangles(float toleranceDegrees, bool respectParts, int display)
{
    polygonReducer(true, toleranceDegrees, respectParts, display);
}
