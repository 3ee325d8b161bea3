/*
 * Cuts one part out of gShapeModel into a densely indexed model, reshapes it, and writes it back
 * as the whole shape model. Extraction copies the part's polygons, gathers their corner indices in
 * gMseVertexIds in order of first use, then rewrites the corners as positions in that table. The
 * table is shared by every instance and describes just the part extracted last, while points and
 * polygons live in the object, so centring, scaling and storing work without it.
 */
#include "models/shape/mse_model.h"

#include <algorithm>

#include "foundation/archives/keg_manager.h"
#include "models/shape/binary_model_reader.h"
#include "foundation/errors/vrk_exception.h"
#include "models/shape/model_folder.h"
#include "render/mrgl/mrgl.h"

int gMseVertexIds[MAX_MSE_POINTS] = {};

namespace {

constexpr const char* kSource = "shape/msemodel";

// Starting values of the box searches.
constexpr float kCentreStart = 999999.9f;
constexpr float kScaleStart = 999999.875f;

}  // namespace

// The test comes after the entry is stored, so filling the last slot already raises: a part may
// use at most 4999 different points.
void CMSEModel::logVertex(int index)
{
    for (int i = 0; i < npoints; ++i)
        if (gMseVertexIds[i] == index) return;
    gMseVertexIds[npoints++] = index;
    if (npoints >= MAX_MSE_POINTS)
        raiseException("CMSEModel::logVertex - Too many vertices, increase MAX_MSE_POINTS", gMsgUnexpectedError, kSource,
                       74);
}

int CMSEModel::convertVertex(int index) const
{
    for (int i = 0; i < npoints; ++i)
        if (gMseVertexIds[i] == index) return i;
    raiseException("CMSEModel::convertVertex - Vertex not found", gMsgUnexpectedError, kSource, 90);
}

void CMSEModel::extractPart(int part)
{
    npoints = 0;
    npoly = 0;
    points.clear();
    polys.clear();
    partName = part >= 0 && part < MAX_PARTS ? gShapeModel.partNames[static_cast<size_t>(part)] : std::string();
    for (int i = 0; i < gShapeModel.npoly; ++i) {
        const ShapePolygon& polygon = gShapeModel.polys[static_cast<size_t>(i)];
        if (polygon.part != part) continue;
        // The same limit bounds the polygons, but here it is tested before the copy, so 5000 of
        // them still fit.
        if (npoly >= MAX_MSE_POINTS)
            raiseException("CMSEModel::extractPart - Too many polygons, increase MAX_MSE_POINTS", gMsgUnexpectedError,
                           kSource, 74);
        polys.push_back(polygon);
        ++npoly;
    }
    // Corners that share a point get one table entry: corners 7, 9, 12 and 9, 7, 20 give the table
    // 7, 9, 12, 20 and become 0, 1, 2 and 1, 0, 3.
    for (const ShapePolygon& polygon : polys)
        for (int k = 0; k < polygon.ncorners; ++k) logVertex(polygon.corners[k]);
    for (ShapePolygon& polygon : polys)
        for (int k = 0; k < polygon.ncorners; ++k) polygon.corners[k] = convertVertex(polygon.corners[k]);
    // Points are copied in table order so that point i is the one a rewritten corner i means. An
    // index outside the shape model yields a default point, which keeps the later positions
    // aligned.
    for (int i = 0; i < npoints; ++i) {
        const int index = gMseVertexIds[i];
        points.push_back(index >= 0 && index < gShapeModel.npoints ? gShapeModel.points[static_cast<size_t>(index)]
                                                                    : ShapePoint{});
    }
}

void CMSEModel::store() const
{
    gShapeModel.nparts = 1;
    gShapeModel.partNames[0] = partName;
    gShapeModel.npoints = npoints;
    std::copy(points.begin(), points.end(), gShapeModel.points.begin());
    gShapeModel.npoly = npoly;
    std::copy(polys.begin(), polys.end(), gShapeModel.polys.begin());
    // The copied polygons still carry the part number they were extracted by, but part 0 is now
    // the single one.
    for (int i = 0; i < npoly; ++i) gShapeModel.polys[static_cast<size_t>(i)].part = 0;
    // Comes last because the normals have to match the points and polygons just copied in.
    computeVertexNormals(gShapeModel);
}

void CMSEModel::centre()
{
    float lo[3] = {kCentreStart, kCentreStart, kCentreStart};
    float hi[3] = {-kCentreStart, -kCentreStart, -kCentreStart};
    for (const ShapePoint& p : points) {
        const float c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    float mid[3];
    // The middle of the box, not the average of the points: x values from 2 to 10 give 6, and the
    // points then run from -4 to 4.
    for (int a = 0; a < 3; ++a) mid[a] = (hi[a] - lo[a]) / 2.0f + lo[a];
    for (ShapePoint& p : points) {
        p.x -= mid[0];
        p.y -= mid[1];
        p.z -= mid[2];
    }
}

// Scales about zero, not about the middle of the points, so a centred model stays centred: a span
// of -2 to 2 with size 6 is multiplied by 1.5 and becomes -3 to 3.
void CMSEModel::scaleAxisToSize(float ShapePoint::*axis, float size)
{
    float lo = kScaleStart, hi = -kScaleStart;
    for (const ShapePoint& p : points) {
        lo = std::min(lo, p.*axis);
        hi = std::max(hi, p.*axis);
    }
    const float extent = hi - lo;
    // A flat or empty axis has nothing to stretch.
    if (!(extent > 0.0f)) return;
    for (ShapePoint& p : points) p.*axis *= size / extent;
}

void CMSEModel::scaleXToSize(float size) { scaleAxisToSize(&ShapePoint::x, size); }
void CMSEModel::scaleYToSize(float size) { scaleAxisToSize(&ShapePoint::y, size); }
void CMSEModel::scaleZToSize(float size) { scaleAxisToSize(&ShapePoint::z, size); }

int CMSEModel::sizeToBinaryModel(const std::string& name)
{
    if (!kegFileExists(kModelsFolder, name.c_str())) return 0;
    // A file the engine refuses has no extents to fit to.
    SModelBounds bounds{};
    if (!engineModelBounds(name, bounds)) return 0;
    centre();
    // Bounds are in 1/256 foot: -128 to 384 spans 512, which gives a size of 2 feet. Just the
    // extents are matched; the points stay centred on the origin even where the binary model's box
    // is not.
    scaleXToSize(static_cast<float>((static_cast<double>(bounds.maxX) - bounds.minX) / 256.0));
    scaleYToSize(static_cast<float>((static_cast<double>(bounds.maxY) - bounds.minY) / 256.0));
    scaleZToSize(static_cast<float>((static_cast<double>(bounds.maxZ) - bounds.minZ) / 256.0));
    return 1;
}
