// The cockpit as the program starts it: zavedit's start-up gives the gauge
// types their classes, the situation its art caches and the add-on manager
// its gauge wrapper.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cockpit/art/needle_manager.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/needle_gauge.h"
#include "editor/app/zavedit_main.h"
#include "foundation/objects/type_registry.h"
#include "shell/addons/dll_manager.h"
#include "sim/situation.h"
#include "sim/situation_services.h"

namespace {

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(CockpitProgramWiring, StartUpInstallsGaugesCachesAndTheAddOnGauge)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            int failures = 0;
            auto check = [&](bool holds, const char* what) {
                if (holds) return;
                std::fprintf(stderr, "not so: %s\n", what);
                ++failures;
            };
            CreationCallback bitmap = getTypeCreator('gage', 'bgge');
            CreationCallback needle = getTypeCreator('gage', 'need');
            check(bitmap && needle, "both creators are set");
            if (bitmap && needle) {
                std::unique_ptr<CStreamableObject> a(bitmap());
                std::unique_ptr<CStreamableObject> b(needle());
                check(dynamic_cast<CBitmapGauge*>(a.get()) && !dynamic_cast<CNeedleGauge*>(a.get()), "'bgge'");
                check(dynamic_cast<CNeedleGauge*>(b.get()) != nullptr, "'need'");
            }
            check(gSituationServiceHooks[ESituationService::kNeedleManager].create != nullptr, "needle service");
            check(gSituationServiceHooks[ESituationService::kBitmapManager].create != nullptr, "bitmap service");
            check(getDLLWrapperMaker(EDLLWrapperKind::kGauge).make != nullptr, "gauge wrapper maker");
            {
                CSituation situation;
                check(gNeedleManager != nullptr, "needles while the situation runs");
                check(gPackedBitmapManager != nullptr, "bitmaps while the situation runs");
            }
            check(gNeedleManager == nullptr, "no needles after it");
            check(gPackedBitmapManager == nullptr, "no bitmaps after it");
            std::_Exit(failures ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
