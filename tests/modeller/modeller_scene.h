/*
 * Builds a small scene in memory and splits exported text into lines for comparison. The
 * constructor of SGoldenScene fills a CMemoryHost with nodes, using translation() and
 * triangleMesh() for the plain parts, and keeps pointers to the nodes so that a test can change
 * them before it exports. The host must outlive any use of those pointers. On the way out,
 * crlfLines() cuts the text and hasLine() looks for one exact line in the result.
 */
#pragma once
// The scenes the exporter tests share: the golden scene of a textured hull
// with a child flap, a lamp and a camera; and helpers to run an export into a
// scratch folder and read its lines.
#include <cmath>
#include <string>
#include <vector>

#include "modeller/exporter/k3m_exporter.h"
#include "modeller/host/memory_host.h"
#include "support/temp_folder.h"

namespace modeller_test {

using namespace modeller;

// Sets just the fourth row, the offset; the other three stay as Matrix3's default constructor
// leaves them.
inline Matrix3 translation(float x, float y, float z)
{
    Matrix3 m;
    m.rows[3] = {x, y, z};
    return m;
}

inline std::shared_ptr<CMemoryObject> triangleMesh(std::vector<Point3> vertices, std::vector<SHostFace> faces)
{
    SHostMesh mesh;
    mesh.vertices = std::move(vertices);
    mesh.faces = std::move(faces);
    return CMemoryObject::mesh(std::move(mesh));
}

struct SGoldenScene {
    // The node pointers below refer to nodes added under this host's root. A copy of the scene
    // would still point at the nodes of the original.
    CMemoryHost host;
    CMemoryNode* hull = nullptr;
    CMemoryNode* flap = nullptr;
    CMemoryNode* lamp = nullptr;
    CMemoryNode* cam = nullptr;
    std::shared_ptr<CMemoryObject> hullObject;

    SGoldenScene()
    {
        host.ticks = 160;
        hull = &host.root().addChild("hull");
        SHostMesh mesh;
        mesh.vertices = {{0, 0, 0}, {24, 0, 0}, {0, 36, 0}, {0, 0, 12}};
        // The second value of each face carries a number in its upper 16 bits, 0 for the first
        // face and 1 for the second, matching the two entries of multi->subs.
        mesh.faces = {{{0, 1, 2}, 0u << 16}, {{0, 2, 3}, 1u << 16}};
        mesh.textureVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}};
        // One entry for each mesh face, in the same order, with indices into textureVertices
        // rather than into vertices.
        mesh.textureFaces = {{{0, 1, 2}}, {{0, 2, 3}}};
        hullObject = CMemoryObject::mesh(mesh);
        hull->object = hullObject;
        auto multi = std::make_shared<CMemoryMaterial>();
        multi->subs = {CMemoryMaterial::standard("maps/hull.tga", 0.25f, 0.5f, 1),
                       CMemoryMaterial::standard("maps/deck.png", 0, 0, 0.5f, true)};
        hull->nodeMaterial = multi;
        // Must agree with the number of lines in userBuffer. The two lines there differ on purpose
        // in form: one has spaces around the equals sign and the other has none.
        hull->userInts["K3MUserTextLineCount"] = 2;
        hull->userBuffer = "K3MUserTextLine0 = gear\r\nK3MUserTextLine1=door left\r\n";

        flap = &hull->addChild("flap");
        flap->object = triangleMesh({{0, 0, 0}, {12, 0, 0}, {0, 12, 0}}, {{{0, 1, 2}, 0}});
        for (TimeValue t : {0}) {
            flap->setTransformAt(t, translation(12, 0, 0));
        }

        lamp = &host.root().addChild("lamp");
        SLightState light;
        light.type = 0;
        light.colour = {1, 0.5f, 0};
        light.useAttenuation = true;
        light.attenuationStart = 120;
        light.attenuationEnd = 240;
        light.on = true;
        lamp->object = CMemoryObject::light(light);
        lamp->setTransformAt(0, translation(24, 36, 120));

        cam = &host.root().addChild("cam");
        cam->object = CMemoryObject::camera(static_cast<float>(M_PI / 4));
        Matrix3 camera;
        // The first three rows are perpendicular unit vectors with determinant 1, so they turn the
        // camera without scaling or mirroring it. The fourth row is its position.
        camera.rows[0] = {1, 0, 0};
        camera.rows[1] = {0, 0, 1};
        camera.rows[2] = {0, -1, 0};
        camera.rows[3] = {0, -120, 60};
        cam->setTransformAt(0, camera);
    }
};

// Cuts at CR LF only, so a lone LF stays inside its line. A CR LF at the end adds no empty line,
// but one in the middle does: "a", CR LF, CR LF, "b" gives "a", "" and "b". Last text without a
// line end still counts as a line.
inline std::vector<std::string> crlfLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Compares whole lines, so a line that merely contains the text doesn't count.
inline bool hasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

}  // namespace modeller_test
