// The GPS receivers as the program starts them: zavedit's start-up gives
// their subsystem types their classes and registers the GPS window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor/app/zavedit_main.h"
#include "gps/radio/gps_radio.h"
#include "gps/radio/kln89_radio.h"
#include "sim/windows/window_classes.h"
#include "systems/network/subsystem.h"

namespace {

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(GpsProgramWiring, StartUpInstallsBothReceiversAndTheWindow)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            std::unique_ptr<CSubsystem> virtualGps(CreateSubsystem('vgps'));
            auto* gps = dynamic_cast<CVirtualGPS*>(virtualGps.get());
            const bool made = gps && gps->GetTypeTag() == STag('vgps') && gps->HasFlags(CRadio::kGPS);
            std::unique_ptr<CSubsystem> receiver(CreateSubsystem('gpsr'));
            auto* kln89 = dynamic_cast<CKLN89GPSRadio*>(receiver.get());
            const bool receiverMade = kln89 && kln89->GetTypeTag() == STag('gpsr') && kln89->HasFlags(CRadio::kGPS);
            bool windowRegistered = false;
            for (const SWindowClassHooks::SEntry& entry : gWindowClassHooks.classes)
                windowRegistered = windowRegistered || (entry.tag == 'gpwn' && entry.create);
            std::_Exit(made && receiverMade && windowRegistered ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
