// Feeds arbitrary bytes to the polygon file readers: a shapefile import, a
// "pset" data file, a model source text and the source table of
// ExportAttributes; the first byte chooses the reader. What a reader accepts
// is written again, so that the internal checks of the writers see it too.
// The only failure a reader may report is the engine's exception.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/counting_stream.h"
#include "foundation/vrk_exception.h"
#include "scenery/complex_polygon_set.h"

namespace {

// A scratch folder for the inputs. The current folder stays (libFuzzer
// names its corpus relative to it): the readers get absolute names, with
// backslashes where they would otherwise look below "data" or "models".
struct SScratch {
    std::string folder;
    SScratch()
    {
        char pattern[] = "/tmp/zav-fuzz-polygons-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        folder = pattern;
    }
    std::string path(const char* name) const { return folder + "/" + name; }
    std::string dataName(const char* name) const
    {
        std::string text = path(name);
        for (char& c : text)
            if (c == '/') c = '\\';
        return text;
    }
};

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
}

void writeBack(CComplexPolygonSet& set)
{
    CCountingStream count(STag('pset'), true, kBinaryStream);
    set.WriteObject(count);
    set.ReduceVertices(0.5f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SScratch scratch;
    if (size < 1 || size > 1 << 20) return 0;
    const uint8_t kind = data[0] % 4;
    ++data;
    --size;
    try {
        CComplexPolygonSet set;
        switch (kind) {
        case 0:
            writeFile(scratch.path("input.shp"), data, size);
            set.ImportShapefile(scratch.path("input.shp").c_str());
            writeBack(set);
            break;
        case 1:
            writeFile(scratch.path("input.pst"), data, size);
            set.LoadData(scratch.dataName("input.pst").c_str());
            writeBack(set);
            break;
        case 2:
            writeFile(scratch.path("input.mdl"), data, size);
            set.LoadModel(scratch.dataName("input.mdl").c_str());
            writeBack(set);
            break;
        default: {
            writeFile(scratch.path("input.dbf"), data, size);
            for (int record = 1; record <= 3; ++record) {
                std::unique_ptr<CComplexPolygon> polygon = set.NewPolygon(&set);
                polygon->AddPoint(record, 0);
                polygon->AddPoint(record + 1, 0);
                polygon->AddPoint(record, 1);
                polygon->SetRecordIndex(record);
                set.AddPolygonUnchecked(*polygon);
            }
            set.ExportAttributes(scratch.path("input.dbf").c_str(), scratch.path("output.shp").c_str());
            break;
        }
        }
    } catch (const VRK_BasicException&) {
    }
    return 0;
}
