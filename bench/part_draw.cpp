// A 5,000-polygon part drawn filled, polygon by polygon, against the same
// polygons as one display list. The goal: at most 1.5 times the list's time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench_frame.h"
#include "models/cad/cad.h"
#include "models/parts/artic_part.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"

namespace {

// 50 x 50 cells of 2 ft, two triangles each, in the plane z = 0 facing -z.
constexpr int kCells = 50;
// 50 cells need 51 vertices along a side, which makes 2,601 vertices for 5,000 triangles.
constexpr int kSide = kCells + 1;
constexpr int kPolygons = 2 * kCells * kCells;

// Rows are stored one after another, the order in which gridPart adds its vertices; the two must
// change together.
int vertexAt(int column, int row) { return row * kSide + column; }

std::unique_ptr<CArticPart> gridPart()
{
    auto part = std::make_unique<CArticPart>();
    // Subtracting half the cells centres the grid on the origin: column 0 lies at -50 ft and
    // column 50 at +50 ft.
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
            part->AddVertex(static_cast<float>(2 * (column - kCells / 2)), static_cast<float>(2 * (row - kCells / 2)),
                            0.0f);
    for (int row = 0; row < kCells; ++row)
        for (int column = 0; column < kCells; ++column) {
            // The corners a, b, c, d go round the cell, and both triangles share the diagonal from
            // a to c. The orders a, d, c and a, c, b wind the same way, so both face -z.
            const int a = vertexAt(column, row), b = vertexAt(column + 1, row);
            const int c = vertexAt(column + 1, row + 1), d = vertexAt(column, row + 1);
            CPartPolygon& first = part->Polygon(part->polygonCount++);
            first.AddCorner(a, 0, 0);
            first.AddCorner(d, 0, 63);
            first.AddCorner(c, 63, 63);
            CPartPolygon& second = part->Polygon(part->polygonCount++);
            second.AddCorner(a, 0, 0);
            second.AddCorner(c, 63, 63);
            second.AddCorner(b, 63, 0);
            for (CPartPolygon* p : {&first, &second}) {
                setPartName(p->texture, "b.raw");
                p->useDefaultFacet = 0;
            }
        }
    part->ComputePlanes();
    part->ComputeIntensities();
    return part;
}

// The same polygons as vertex, normal and kind-41 facet records.
std::vector<int32_t> gridList(CArticPart& part)
{
    std::vector<int32_t> w = {MRGL_VLIST, 0, part.vertexCount};
    for (int i = 0; i < part.vertexCount; ++i) {
        const CPartVertex& v = part.Vertex(i);
        w.insert(w.end(), {feetToUnits(v.x), feetToUnits(v.y), feetToUnits(v.z)});
    }
    w.insert(w.end(), {MRGL_NLIST, 0, part.vertexCount});
    w.insert(w.end(), part.normals.begin(), part.normals.end());
    // Six words: the opcode first, the name from the third word on. The copy leaves out the
    // terminator, which the zero fill supplies. The name must match the one gridPart sets, so both
    // benchmarks draw the same texture.
    std::vector<int32_t> texture(6, 0);
    texture[0] = MRGL_TEXTURE;
    std::memcpy(&texture[2], "b.raw", 5);
    w.insert(w.end(), texture.begin(), texture.end());
    for (int f = 0; f < part.polygonCount; ++f) {
        const CPartPolygon& p = part.Polygon(f);
        int32_t plane[4];
        p.FacetPlane(plane);
        // Six words for the facet, then three for each corner, 15 for a triangle. Texture
        // coordinates become 16.16 fixed point, so 63 is stored as 4128768.
        w.insert(w.end(), {41, p.n, plane[0], plane[1], plane[2], plane[3]});
        for (int c = 0; c < p.n; ++c)
            w.insert(w.end(), {p.index[c], static_cast<int32_t>(p.u[c] * 65536), static_cast<int32_t>(p.v[c] * 65536)});
    }
    // drawMrgl receives a bare pointer without a length, so this record has to mark the end.
    w.push_back(MRGL_RETURN);
    return w;
}

// Puts the eye on the -z side, which the grid faces. Both benchmarks call it, so they draw the
// same view.
void lookAtGrid()
{
    buildViewMatrix(0, 0, 0);
    gModelEye = {0, 0, -150 * 256};
    gViewPosition = gModelEye;
}

void BM_PartDraw(benchmark::State& state)
{
    CBenchFrame frame;
    auto part = gridPart();
    gWireframe = 0;
    gWhiteTextures = 0;
    lookAtGrid();
    for (auto _ : state) {
        // Every pass draws at the same depths, so the last pass's depth must go first. The
        // clearing is timed in both benchmarks alike.
        frame.clearDepth();
        part->Draw();
    }
    // Wireframe is left at 1 whatever it was before.
    gWireframe = 1;
    state.SetItemsProcessed(state.iterations() * kPolygons);
}

void BM_ListDraw(benchmark::State& state)
{
    CBenchFrame frame;
    auto part = gridPart();
    // Built ahead of the loop, so the conversion isn't part of the measured time.
    std::vector<int32_t> list = gridList(*part);
    lookAtGrid();
    for (auto _ : state) {
        frame.clearDepth();
        drawMrgl(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kPolygons);
}

}  // namespace

BENCHMARK(BM_PartDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListDraw)->Unit(benchmark::kMillisecond);
