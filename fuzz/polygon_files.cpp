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

#include "foundation/streams/counting_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scratch_folder.h"

namespace {

void writeBack(CComplexPolygonSet& set)
{
    CCountingStream count(STag('pset'), true, kBinaryStream);
    set.WriteObject(count);
    set.ReduceVertices(0.5f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SScratch scratch("polygons");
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
