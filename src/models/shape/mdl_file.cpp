/*
 * Converts the shape model to .MDL text and back. Writing first sorts the model's own polygons by
 * texture, then emits points, polygons, parts, colours and the BSP tree; reading takes the
 * sections in that same order. Points must precede polygons because corner indices are checked
 * against the point count. The reader fills the model in place, so a refused one is incomplete and
 * is not to be used. Both directions share one line format, so a change to a section has to be
 * made on both sides.
 */
#include "models/shape/mdl_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "models/shape/model_folder.h"
#include "models/shape/shape_bsp_text.h"
#include "models/shape/shape_screen.h"
#include "platform/path.h"

namespace {

// The longest head line the reader takes ("kind,corners,texture,source"):
// a longer one would lose the end of a name, so it is refused.
constexpr size_t kHeadLineLength = kMdlHeadLineLength;
// Texture coordinates stay inside the texture: just below 256.
constexpr float kLargestTextureCoordinate = 255.99974f;

// A strict ordering, as the sort needs: two untextured polygons, or names that differ only in
// case, compare as equal. When one name is the beginning of the other, the shorter goes first.
bool textureBefore(const ShapePolygon& a, const ShapePolygon& b)
{
    if (a.texture.empty() || b.texture.empty()) return !a.texture.empty() && b.texture.empty();
    const size_t n = std::min(a.texture.size(), b.texture.size());
    for (size_t i = 0; i < n; ++i) {
        const char ca = platform::foldCase(a.texture[i]);
        const char cb = platform::foldCase(b.texture[i]);
        // Compared as unsigned so that characters above 127 sort after the ASCII ones even where
        // char is signed.
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    }
    return a.texture.size() < b.texture.size();
}

// One "%d" line; false when the line is missing or holds no number.
bool readCount(CTextLines& lines, int& count)
{
    std::string line;
    return lines.next(line) && std::sscanf(line.c_str(), "%d", &count) == 1;
}

// Splits a head line at commas.
std::vector<std::string> commaFields(const std::string& line)
{
    // Empty fields are kept, so positions stay fixed: "2,3,,A" gives four fields, the third empty.
    // Even an empty line gives one field.
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

float clampTextureCoordinate(float value)
{
    // A nan fails both tests and would pass through unchanged, so callers check for finite values
    // first.
    if (value < 0.0f) return 0.0f;
    if (value > 255.999741f) return kLargestTextureCoordinate;
    return value;
}

// The first field of a line of numbers that is not a finite number, empty
// when all are: a nan or a value past a float's range would reach every
// position computed from it.
std::string nonFiniteField(const std::string& line)
{
    for (const std::string& field : commaFields(line)) {
        // strtof turns a number too large for a float, such as 1e39, into infinity, so it is
        // caught along with written nan and inf.
        const float value = std::strtof(field.c_str(), nullptr);
        if (!std::isfinite(value)) {
            const size_t begin = field.find_first_not_of(" \t");
            return begin == std::string::npos ? field : field.substr(begin);
        }
    }
    return {};
}

// Why a line of the file is refused, naming the file and the line.
std::string lineProblem(const std::string& name, const CTextLines& lines, const std::string& what)
{
    // The number is that of the line read last, so this has to be called before the next line is
    // taken.
    return shapeFormat("%s, line %zu: %s", name.c_str(), lines.lineNumber(), what.c_str());
}

// False when the polygon does not read; `problem` then says why when more
// can be said than that the file is corrupt.
bool readPolygon(CTextLines& lines, const ShapeModel& model, const std::string& name, ShapePolygon& polygon,
                 std::string& problem)
{
    std::string head;
    if (!lines.next(head)) return false;
    // Exactly 80 characters still pass. The check comes before the split so that the message can
    // give the full length.
    if (head.size() > kHeadLineLength) {
        problem = lineProblem(name, lines,
                              shapeFormat("a polygon line of %zu characters: a .MDL holds %zu, texture names of at "
                                          "most %zu",
                                          head.size(), kHeadLineLength, kMdlLongestTextureName));
        return false;
    }
    const std::vector<std::string> fields = commaFields(head);
    // Only kind and corner count are required; a missing texture or source field reads as empty.
    if (fields.size() < 2) return false;
    polygon.kind = std::atoi(fields[0].c_str());
    polygon.ncorners = std::atoi(fields[1].c_str());
    // The corner count bounds the writes into the polygon's corner arrays below, so it is checked
    // before the loop.
    if (polygon.ncorners < 3 || polygon.ncorners > kShapeMaxCorners) return false;
    polygon.texture = fields.size() > 2 ? fields[2] : std::string();
    // "x" is the writer's mark for an untextured polygon, so a texture of exactly that name cannot
    // be stored.
    if (polygon.texture == "x") polygon.texture.clear();
    polygon.sourceTexture = fields.size() > 3 ? fields[3] : std::string();
    for (int k = 0; k < polygon.ncorners; ++k) {
        std::string line;
        float u = 0, v = 0;
        if (!lines.next(line) || std::sscanf(line.c_str(), "%d,%f,%f", &polygon.corners[k], &u, &v) != 3)
            return false;
        // Checked ahead of the clamp, which would turn an infinity into an ordinary coordinate and
        // hide it.
        if (!std::isfinite(u) || !std::isfinite(v)) {
            problem = lineProblem(name, lines, nonFiniteField(line) + " is not a finite number");
            return false;
        }
        // Relies on model.npoints being set already, so the points have to be read before any
        // polygon.
        if (polygon.corners[k] < 0 || polygon.corners[k] >= model.npoints) return false;
        polygon.u[k] = clampTextureCoordinate(u);
        polygon.v[k] = clampTextureCoordinate(v);
    }
    return true;
}

// After the part names the file may end after any whole section; what is
// missing reads as 0. False for a part index outside the parts.
bool readPartsAndColours(CTextLines& lines, ShapeModel& model)
{
    // Once one line is missing or holds no number, this stays false and every later part and
    // colour becomes 0 without reading on.
    bool more = true;
    for (int i = 0; i < model.npoly; ++i) {
        int part = 0;
        more = more && readCount(lines, part);
        if (!more) part = 0;
        // With no parts the index goes unchecked here; parseMdl then puts every polygon into a
        // single part.
        if (model.nparts > 0 && (part < 0 || part >= model.nparts)) return false;
        model.polys[static_cast<size_t>(i)].part = part;
    }
    for (int i = 0; i < model.npoly; ++i) {
        int colour = 0;
        more = more && readCount(lines, colour);
        if (!more) colour = 0;
        ShapePolygon& polygon = model.polys[static_cast<size_t>(i)];
        polygon.colour = colour;
        polygon.initialColour = colour;
    }
    return true;
}

}  // namespace

void sortPolygonsByTexture(ShapeModel& model)
{
    // Only the first npoly entries are sorted; the slots behind them hold no polygons. The polygon
    // order in the model itself changes, so indices kept from before the sort may point elsewhere.
    std::stable_sort(model.polys.begin(), model.polys.begin() + model.npoly, textureBefore);
}

void appendPointLines(std::string& out, const ShapeModel& model)
{
    appendFormat(out, "%d\n", model.npoints);
    for (int i = 0; i < model.npoints; ++i) {
        const ShapePoint& p = model.points[static_cast<size_t>(i)];
        // %f writes six decimals, so finer detail is lost on saving: 0.1234567 becomes 0.123457.
        appendFormat(out, "%f,%f,%f\n", static_cast<double>(p.x), static_cast<double>(p.y),
                     static_cast<double>(p.z));
    }
}

std::string mdlText(ShapeModel& model)
{
    // Sorting has to come first, because the part and colour lines further down match the polygon
    // lines only by position.
    sortPolygonsByTexture(model);
    std::string out;
    appendPointLines(out, model);
    appendFormat(out, "%d\n", model.npoly);
    for (int i = 0; i < model.npoly; ++i) {
        const ShapePolygon& polygon = model.polys[static_cast<size_t>(i)];
        // A source name needs the third field before it. With an empty texture the line becomes
        // "2,3,,SOURCE", which reads back as no texture and that source.
        if (!polygon.sourceTexture.empty())
            appendFormat(out, "%d,%d,%s,%s\n", polygon.kind, polygon.ncorners, polygon.texture.c_str(),
                         polygon.sourceTexture.c_str());
        else if (!polygon.texture.empty())
            appendFormat(out, "%d,%d,%s\n", polygon.kind, polygon.ncorners, polygon.texture.c_str());
        else
            appendFormat(out, "%d,%d,x\n", polygon.kind, polygon.ncorners);
        for (int k = 0; k < polygon.ncorners; ++k)
            appendFormat(out, "%d,%f,%f\n", polygon.corners[k], static_cast<double>(polygon.u[k]),
                         static_cast<double>(polygon.v[k]));
    }
    appendFormat(out, "%d\n", model.nparts);
    for (int i = 0; i < model.nparts; ++i) appendFormat(out, "%s\n", model.partNames[static_cast<size_t>(i)].c_str());
    for (int i = 0; i < model.npoly; ++i) appendFormat(out, "%d\n", model.polys[static_cast<size_t>(i)].part);
    for (int i = 0; i < model.npoly; ++i) appendFormat(out, "%d\n", model.polys[static_cast<size_t>(i)].colour);
    appendBspTreeText(out, model.bspTree.get());
    return out;
}

bool parseMdl(const std::string& name, const std::string& text, ShapeModel& model, SShapeRefusal& refusal)
{
    const SShapeRefusal corrupt{2, shapeFormat("%s is corrupt.", name.c_str())};
    CTextLines lines(text);
    model.modelName = fitName(name, kShapeNameLength);
    model.reducerPasses[0] = model.reducerPasses[1] = 0;

    int npoints = 0;
    if (!readCount(lines, npoints) || npoints < 0) return refusal = corrupt, false;
    // The limit is checked before the loop, which writes the points by index.
    if (npoints > MAX_POINTS) {
        refusal = {2, shapeFormat("ERROR: Too many vertices! (npoints:%d > MAX_POINTS:%d)", npoints, MAX_POINTS)};
        return false;
    }
    model.npoints = npoints;
    for (int i = 0; i < npoints; ++i) {
        std::string line;
        ShapePoint& p = model.points[static_cast<size_t>(i)];
        if (!lines.next(line) || std::sscanf(line.c_str(), "%f,%f,%f", &p.x, &p.y, &p.z) != 3)
            return refusal = corrupt, false;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            refusal = {2, lineProblem(name, lines, nonFiniteField(line) + " is not a finite number")};
            return false;
        }
    }

    int npoly = 0;
    if (!readCount(lines, npoly) || npoly < 0) return refusal = corrupt, false;
    if (npoly > MAX_POLYS) {
        refusal = {2, shapeFormat("ERROR: Too many polygons! (npoly:%d > MAX_POLYS:%d)", npoly, MAX_POLYS)};
        return false;
    }
    model.npoly = npoly;
    for (int i = 0; i < npoly; ++i) {
        std::string problem;
        // Polygon problems with a known cause name the line; the others fall back to the general
        // corrupt message.
        if (readPolygon(lines, model, name, model.polys[static_cast<size_t>(i)], problem)) continue;
        refusal = problem.empty() ? corrupt : SShapeRefusal{2, problem};
        return false;
    }

    int nparts = 0;
    // Text that ends after the polygons is accepted and counts as having no parts.
    if (!readCount(lines, nparts)) nparts = 0;
    if (nparts < 0 || nparts > MAX_PARTS) return refusal = corrupt, false;
    model.nparts = nparts;
    for (int i = 0; i < nparts; ++i) {
        std::string line;
        char word[256] = "";
        if (!lines.next(line)) return refusal = corrupt, false;
        // Only the first word of the line is kept, so "LEFT ARM" reads as "LEFT"; a blank line
        // gives an empty name.
        if (std::sscanf(line.c_str(), "%255s", word) != 1) word[0] = '\0';
        model.partNames[static_cast<size_t>(i)] = fitName(word, kShapePartNameLength);
    }
    if (!readPartsAndColours(lines, model)) return refusal = corrupt, false;
    // A model leaves the reader with at least one part, so a file without parts gets "BODY"
    // holding every polygon.
    if (model.nparts == 0) {
        for (int i = 0; i < model.npoly; ++i) model.polys[static_cast<size_t>(i)].part = 0;
        model.nparts = 1;
        model.partNames[0] = "BODY";
    }

    // The tree is read into a local first, so the model's old tree is replaced only once the new
    // one has been read.
    std::unique_ptr<ShapeBspNode> tree;
    if (!readBspTree(lines, tree)) return refusal = corrupt, false;
    model.bspTree = std::move(tree);
    computeVertexNormals(model);
    return true;
}

bool loadMdlFile(const std::string& name) { return loadTextModelFile(parseMdl, name); }

bool saveMdlFile(const std::string& name)
{
    // Building the text sorts gShapeModel's polygons, and that order remains even when the write
    // fails.
    const std::string text = mdlText(gShapeModel);
    if (writeFolderFile(kModelsFolder, name, text)) return true;
    shapeMessage(0, "Unable to write model file!");
    return false;
}
