// Polygon sets at shoreline sizes: Cleanup of a pool of 200,000 vertices in
// which neighbouring quads each hold their own copy of a shared corner, and
// the import of a shapefile of 100,000 points (200 rings of 500), beside
// GDAL reading the same file from Python as the peer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/streams/memory_stream.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/polygons/esri_shape.h"
#include "support/temp_folder.h"

namespace {

void appendLine(std::string& out, const char* text) { out.append(text, std::strlen(text) + 1); }

void appendInt(std::string& out, int32_t value)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

void appendDouble(std::string& out, double value) { out.append(reinterpret_cast<const char*>(&value), 8); }

// A binary polygon-set stream of 50,000 quads on a 250 x 200 grid, each with
// its own four corners (200,000 pool vertices, a quarter of them distinct).
std::string quadGridStream()
{
    constexpr int kColumns = 250, kRows = 200;
    std::string out;
    appendLine(out, "<bgno>");
    appendLine(out, "<vert>");
    appendInt(out, kColumns * kRows * 4);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int corners[4][2] = {{column, row}, {column + 1, row}, {column + 1, row + 1}, {column, row + 1}};
            for (const auto& c : corners) {
                appendDouble(out, c[0] * 10.0);
                appendDouble(out, 0.0);
                appendDouble(out, c[1] * 10.0);
            }
        }
    }
    for (int quad = 0; quad < kColumns * kRows; ++quad) {
        appendLine(out, "<poly>");
        appendLine(out, "<bgno>");
        appendLine(out, "<pvrt>");
        appendInt(out, 4);
        for (int k = 0; k < 4; ++k) appendInt(out, quad * 4 + k);
        appendLine(out, "<endo>");
    }
    appendLine(out, "<endo>");
    return out;
}

void BM_Cleanup200000Vertices(benchmark::State& state)
{
    std::string bytes = quadGridStream();
    for (auto _ : state) {
        state.PauseTiming();
        CComplexPolygonSet set;
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('pset'), false, kBinaryStream);
        set.ReadObject(stream, false);
        state.ResumeTiming();
        set.Cleanup();
        state.counters["vertices"] = set.GetVertexCount();
    }
}
BENCHMARK(BM_Cleanup200000Vertices)->Unit(benchmark::kMillisecond);

// 200 rings of 500 points scattered over a square of 100 degrees.
struct SShapefile {
    test_support::TempFolder folder;
    std::string path = folder.file("rings.shp");

    SShapefile()
    {
        std::string records;
        SShapeFileHeader header;
        uint64_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<double>(seed >> 11) / 9007199254740992.0;
        };
        for (int ring = 0; ring < 200; ++ring) {
            const double cx = next() * 100, cy = next() * 100, radius = 0.1 + next();
            SShapePolygon polygon;
            polygon.NumParts = 1;
            polygon.NumPoints = 501;
            polygon.Parts = {0, 501};
            for (int i = 0; i <= 500; ++i) {
                const double angle = -2 * M_PI * (i % 500) / 500;
                polygon.Points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
            }
            SShapeRecordHeader record{ring + 1, static_cast<int32_t>((polygon.Sizeof() + 4) / 2)};
            record.Write(records);
            writeShapeType(records, SHAPE_POLYGON);
            polygon.Write(records);
        }
        header.FileLength = static_cast<int32_t>((100 + records.size()) / 2);
        std::string out;
        header.Write(out);
        out += records;
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(out.data(), 1, out.size(), file);
        std::fclose(file);
        buildShapeIndex(path.c_str());  // GDAL wants the index file
    }
};

void BM_ImportShapefile100000Points(benchmark::State& state)
{
    SShapefile file;
    for (auto _ : state) {
        CComplexPolygonSet set;
        // Points a few thousandths of a degree apart stay distinct.
        set.SetTolerance(1e-7);
        set.ImportShapefile(file.path.c_str());
        state.counters["vertices"] = set.GetVertexCount();
        state.counters["polygons"] = set.GetPolygonCount();
    }
}
BENCHMARK(BM_ImportShapefile100000Points)->Unit(benchmark::kMillisecond);

// The peer: GDAL's shapefile driver reading every ring's points from Python
// (the interpreter's start included).
void BM_GdalReadsTheShapefile(benchmark::State& state)
{
    SShapefile file;
    const std::string command = "/usr/bin/python3 -c \"from osgeo import ogr; ds = ogr.Open('" + file.path +
                                "'); print(sum(f.GetGeometryRef().GetGeometryRef(0).GetPointCount() for f in "
                                "ds.GetLayer()))\" > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("python3-gdal failed");
    }
}
BENCHMARK(BM_GdalReadsTheShapefile)->Unit(benchmark::kMillisecond);

void BM_PythonStartsWithGdal(benchmark::State& state)
{
    for (auto _ : state) {
        if (std::system("/usr/bin/python3 -c \"from osgeo import ogr\"") != 0) state.SkipWithError("python3-gdal failed");
    }
}
BENCHMARK(BM_PythonStartsWithGdal)->Unit(benchmark::kMillisecond);

}  // namespace
