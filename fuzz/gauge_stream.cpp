// Cockpit gauges from arbitrary bytes: the first byte picks one of the gauge
// types below, the rest is read as that gauge from a panel stream in text
// and in binary form (the bytes are also the data file "gauge.txt", so a
// needle's 'file' may name them). The gauge is then updated, drawn in both
// layers into a small frame, asked for its help and pressed, held, released
// and hovered. No reader or drawing may overrun, crash, loop or recurse
// without end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cockpit/art/needle_manager.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/cockpit_install.h"
#include "cockpit/gauges/gauge.h"
#include "cockpit/screens/horizon_ball.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "render/draw2d/draw2d.h"
#include "scratch_folder.h"
#include "support/fuzz_set_up.h"
#include "support/mapped_frame.h"

namespace {

// The gauge types the target reads; each gauge class adds its tag.
constexpr uint32_t kGaugeTypes[] = { 'bgge', 'need',
    'hori', 'fdhz', 'atti', 'ghst', 'aspd', 'vspd', 'alti', 'altr', 'turn', 'slip', 'gyro', 'adfg', 'comp',
    'swit', 'fswi', 'tswi', 'dswi', 'push', 'lbut', 'tknb', 'knob', 'mixt', 'prim', 'flap', 'vsld', 'magn', 'batt', 'pair', 'sios', 'lios', 'dual', 'shlk',
    'crtu', 'khfr',
    'shfs', 'njfs', 'mfss', 'shet', 'twhl', 'twhi', 'indi', 'find', 'shan', 'shts', 'annc', 'namp', 'elt_', 'selt', 'cswi', 'cbtn', 'dgrg', 'hspt',
    'hbal', 'drog', 'ufms', 'kl89', 'kma2',
    'cpfd', 'cnvd', 'cadd', 'cmnd', 'cesp', 'cvsp', 'wrad',
    '2ned', '3ned', 'dtch', 'aclk', 'fuel', 'oilt', 'oilp', 'amms', 'vacu', 'fflw', 'suct', 'tach', 'egtg', 'hobb',
    'cdcg', 'bdcg', 'mdcg',
    'pmem', 'mcht', 'mchb', 'cprk', 'cprs',
    'kn53', 'kn80', 'ky96', 'kt79', 'k155', 'kt76', 'kr87',
    'kf15', 'ka14', 'kf20', 'atop', 'vert', 'happ',
    'hsat', 'rhfp', 'kafe', 'mcwb', 'lssg', 'rock', 'llgr', 'revt',
    'sync', 'n1ng', 'aoan', 'brpg', 'apre' };

void readGauge(const std::string& bytes, int32_t mode, CGauge& gauge)
{
    std::string copy = bytes;
    CMemoryStream stream(copy.data(), static_cast<int32_t>(copy.size()), STag('pnel'), false, mode);
    try {
        gauge.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] { installCockpit(); });
    if (size < 1) return 0;
    const STag type(kGaugeTypes[data[0] % (sizeof kGaugeTypes / sizeof kGaugeTypes[0])]);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    CScratchFolder scratch("gauge");
    writeFile("data/gauge.txt", data + 1, size - 1);
    // The situation's art caches, fresh for each input.
    CNeedleManager needles;
    CPackedBitmapManager bitmaps;
    gNeedleManager = &needles;
    gPackedBitmapManager = &bitmaps;
    {
        test_support::MappedFrame frame(64, 64, 8);
        setViewport(0, 0, 63, 63);
        for (int32_t mode : { kTextStream, kBinaryStream }) {
            std::unique_ptr<CStreamableObject> made(getTypeCreator('gage', type)());
            auto* gauge = dynamic_cast<CGauge*>(made.get());
            if (!gauge) continue;
            readGauge(bytes, mode, *gauge);
            try {
                gauge->Update();
                gauge->Draw(0);
                gauge->Draw(1);
                gauge->ShowHelp(10, 10);
                CEventHandler* capture = nullptr;
                gauge->OnMouseDown(gauge->GetX() + 1, gauge->GetY() + 1, 1, capture);
                gauge->OnMouseDrag(5, 5, 1);
                gauge->OnMouseUp(5, 5, 1);
                gauge->OnMouseMove(5, 5);
            } catch (const VRK_BasicException&) {
            }
        }
    }
    if (type == 'hbal' && size >= 3) {
        // A ball of a size from the input, 0 to 300 each way.
        test_support::MappedFrame frame(64, 64, 16);
        CHorizonBall ball;
        ball.SetSize(data[1] * 300 / 255, data[2] * 300 / 255);
        ball.SetAttitude(data[1] * 0.05, data[2] * -0.05, 0.0);
        ball.Draw(-data[1] % 40, -data[2] % 40);
    }
    gNeedleManager = nullptr;
    gPackedBitmapManager = nullptr;
    return 0;
}
