// The .MDL model source meshtext writes, and its checking list input.lst.
#include <cstdio>
#include <string>

#include "tools/mesh_scene.h"

namespace tools {
namespace {

// Formats into a stack buffer and falls back to an exactly sized string for longer text, so long
// texture or part names are not cut off.
void appendf(std::string& out, const char* format, auto... values)
{
    char line[512];
    const int length = std::snprintf(line, sizeof line, format, values...);
    // snprintf returns the length without the closing NUL, which also needs a place: 511
    // characters fit, 512 take the second path.
    if (length < static_cast<int>(sizeof line)) {
        out.append(line, static_cast<size_t>(length));
        return;
    }
    std::string big(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, values...);
    out.append(big.data(), static_cast<size_t>(length));
}

}  // namespace

void centreMeshPoints(SMeshScene& scene)
{
    // Without points the mean would be 0 / 0.
    if (scene.points.empty()) return;
    // Summed in double, since adding thousands of floats in single precision would drift. Points
    // at x = 0 and x = 4 have the mean 2 and end up at -2 and 2.
    double x = 0, y = 0, z = 0;
    for (const SMeshPoint& p : scene.points) {
        x += p.x;
        y += p.y;
        z += p.z;
    }
    const double count = static_cast<double>(scene.points.size());
    const float mx = static_cast<float>(x / count), my = static_cast<float>(y / count), mz = static_cast<float>(z / count);
    for (SMeshPoint& p : scene.points) {
        p.x -= mx;
        p.y -= my;
        p.z -= mz;
    }
}

// Each list is preceded by its count: points, then polygons with their corner lines, then part
// names. The scale is applied on output, leaving the scene unchanged for inputListText.
std::string mdlText(const SMeshScene& scene, float scale)
{
    std::string out;
    appendf(out, "%d\n", static_cast<int>(scene.points.size()));
    for (const SMeshPoint& p : scene.points)
        appendf(out, "%f,%f,%f\n", static_cast<double>(p.x * scale), static_cast<double>(p.y * scale),
                static_cast<double>(p.z * scale));
    appendf(out, "%d\n", static_cast<int>(scene.polygons.size()));
    for (const SMeshPolygon& polygon : scene.polygons) {
        // The leading number is 1 for a polygon without a texture, whose "x" is still written, and
        // 2 for a textured one.
        appendf(out, polygon.texture == "x" ? "1,%d,%s\n" : "2,%d,%s\n", SMeshPolygon::kCorners,
                polygon.texture.c_str());
        for (int k = 0; k < SMeshPolygon::kCorners; ++k)
            appendf(out, "%d,%f,%f\n", polygon.vertices[k], static_cast<double>(polygon.u[k]),
                    static_cast<double>(polygon.v[k]));
    }
    appendf(out, "%d\n", static_cast<int>(scene.parts.size()));
    for (const std::string& part : scene.parts) appendf(out, "%s\n", part.c_str());
    // These numbers have no count of their own; they match the polygons above by order, so both
    // loops must run the same way.
    for (const SMeshPolygon& polygon : scene.polygons) appendf(out, "%d\n", polygon.part);
    return out;
}

// Unlike mdlText, this writes the point's own u and v after its position and puts a polygon's
// corner indices on one line, with the texture name on the next.
std::string inputListText(const SMeshScene& scene)
{
    std::string out;
    appendf(out, "%d\n", static_cast<int>(scene.points.size()));
    for (const SMeshPoint& p : scene.points)
        appendf(out, "%f,%f,%f,%f,%f\n", static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                static_cast<double>(p.u), static_cast<double>(p.v));
    appendf(out, "%d\n", static_cast<int>(scene.polygons.size()));
    for (const SMeshPolygon& polygon : scene.polygons) {
        appendf(out, "%d", SMeshPolygon::kCorners);
        for (int vertex : polygon.vertices) appendf(out, ",%d", vertex);
        appendf(out, "\n%s\n", polygon.texture.c_str());
    }
    return out;
}

}  // namespace tools
