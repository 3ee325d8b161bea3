// Feeds arbitrary bytes to the reader of ground-type tile files (a binary
// tagged stream holding one ground area) and asks the area it accepts for
// surfaces and writes it again. The only failure a reader may report is the
// engine's exception.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/streams/counting_stream.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/ground/ground_type.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('none'), false, kBinaryStream);
        CGroundArea area;
        area.ReadObject(stream, true);
        for (double x : {-100.0, 0.0, 10.0, 1000.0})
            for (double z : {-100.0, 0.0, 10.0, 1000.0}) (void)area.GetGroundTypeAt(SPosition(z, x, 0.0));
        if (area.polygons)
            (void)area.polygons->FindPolygonContainingRectangle(SVector(0, 0, 0), SVector(10, 0, 10));
        CCountingStream count(STag('none'), false, kBinaryStream);
        area.WriteObject(count);
    } catch (const VRK_BasicException&) {
    }
    return 0;
}
