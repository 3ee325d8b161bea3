// The GPS receivers as the program starts them: zavedit's start-up gives
// their subsystem types their classes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor/app/zavedit_main.h"
#include "gps/radio/gps_radio.h"
#include "systems/network/placeholder_subsystem.h"
#include "systems/network/subsystem.h"

namespace {

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(GpsProgramWiring, StartUpInstallsTheVirtualGps)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            std::unique_ptr<CSubsystem> virtualGps(CreateSubsystem('vgps'));
            auto* gps = dynamic_cast<CVirtualGPS*>(virtualGps.get());
            const bool made = gps && gps->GetTypeTag() == STag('vgps') && gps->HasFlags(CRadio::kGPS);
            // The KLN 89 keeps its stand-in until its receiver is built.
            std::unique_ptr<CSubsystem> receiver(CreateSubsystem('gpsr'));
            const bool standIn = dynamic_cast<CPlaceholderSubsystem*>(receiver.get()) != nullptr;
            std::_Exit(made && standIn ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
