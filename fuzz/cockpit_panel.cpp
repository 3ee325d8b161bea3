// Cockpit panels from arbitrary bytes. The bytes are a panel file (fuzz.PNL
// in the data folder of a scratch folder), read by a panel of a stand-in
// vehicle as it is activated; the panel is then updated, scrolled, drawn
// into a 640 x 480 frame, pressed, dragged, hovered and released at six
// points and asked for its files. Then the same bytes are read as a
// vehicle's cockpit manager ('ckmg' of a vehicle stream, text and binary),
// written and read again. No reader, drawing or mouse path may overrun,
// crash, loop or recurse without end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cockpit/art/needle_manager.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/cockpit_install.h"
#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/text/string_list.h"
#include "render/draw2d/draw2d.h"
#include "scratch_folder.h"
#include "sim/situation.h"
#include "sim/situation_services.h"
#include "support/fuzz_set_up.h"
#include "support/mapped_frame.h"

namespace {

constexpr int32_t kPoints[6][2] = { { 0, 0 }, { 320, 240 }, { 639, 479 }, { 100, 400 }, { -7, 30 }, { 700, 900 } };

void exercisePanel(CCockpit& panel)
{
    panel.Activate();
    panel.UpdateGauges();
    panel.ScrollBy(-50, 20);
    panel.UpdateScroll();
    panel.AddPendingScroll(3000, -3000);
    panel.UpdateScroll();
    panel.GoHome();
    panel.GetPanFraction();
    panel.Draw(1);
    panel.Draw(0);
    for (const auto& point : kPoints) {
        const int32_t x = point[0];
        const int32_t y = point[1];
        CEventHandler* capture = nullptr;
        panel.OnMouseDown(x, y, 1, capture);
        // A gauge that took the press gets the held poll and the release
        // itself, as the situation sends them.
        if (capture) {
            capture->OnMouseDrag(x + 1, y + 1, 1);
            capture->OnMouseUp(x + 1, y + 1, 1);
        }
        panel.OnMouseDrag(x + 2, y, 1);
        panel.OnMouseMove(x, y);
        panel.OnMouseUp(x, y, 1);
        panel.IsPointOnPanel(x, y);
    }
    panel.Draw(1);
    StringList files;
    panel.CollectSecondaryFiles(files);
    panel.CollectSharedFiles(files);
    panel.CollectPanelFiles(files);
    panel.Deactivate();
}

void readCockpitManager(CCockpitManager& manager, std::string bytes, int32_t mode)
{
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('sveh'), false, mode);
    try {
        manager.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
    }
}

std::string writeManager(CCockpitManager& manager, int32_t mode)
{
    CMemoryStream stream(1 << 16, STag('sveh'), true, mode);
    try {
        manager.WriteObject(stream);
    } catch (const VRK_BasicException&) {
    }
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] {
        installCockpit();
        // A situation without services: the mouse, the cursor and the
        // ambient light the panels ask for.
        gSituationServiceHooks = SSituationServiceHooks();
        gSituation = new CSituation;
    });
    CScratchFolder scratch("cockpit");
    writeFile("data/fuzz.PNL", data, size);
    CNeedleManager needles;
    CPackedBitmapManager bitmaps;
    gNeedleManager = &needles;
    gPackedBitmapManager = &bitmaps;
    {
        test_support::MappedFrame frame(640, 480, 8);
        setViewport(0, 0, 639, 479);
        CEventHandler owner;
        try {
            auto panel = std::make_unique<CCockpit>();
            panel->SetOwner(&owner);
            panel->Init("fuzz", STag('main'));
            exercisePanel(*panel);
        } catch (const VRK_BasicException&) {
        }
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        for (int32_t mode : { kTextStream, kBinaryStream }) {
            CCockpitManager manager(&owner);
            readCockpitManager(manager, bytes, mode);
            CCockpitManager again(&owner);
            readCockpitManager(again, writeManager(manager, mode), mode);
        }
    }
    gNeedleManager = nullptr;
    gPackedBitmapManager = nullptr;
    return 0;
}
