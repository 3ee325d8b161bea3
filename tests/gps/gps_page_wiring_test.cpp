// The receiver's pages as the program builds them: zavedit's start-up gives
// the navigation, flight plan, calculator, other, direct-to, duplicate and
// message page types their classes, and a receiver started in an aircraft's
// systems shows its navigation page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor/app/zavedit_main.h"
#include "gps/gps_text_grid.h"
#include "gps/kln89_fakes.h"
#include "gps/pages/gps_page_cal.h"
#include "gps/pages/gps_page_direct_to.h"
#include "gps/pages/gps_page_fpl.h"
#include "gps/pages/gps_page_nav.h"
#include "gps/pages/gps_page_oth.h"
#include "gps/radio/gps_install.h"
#include "gps/radio/kln89_radio.h"
#include "systems/container_fixture.h"
#include "systems/network/subsystem.h"

namespace {

using R = CKLN89GPSRadio;

template <class Page> bool isPage(const CKLN89GPSRadio& gps, int32_t type)
{
    return dynamic_cast<const Page*>(gps.getPage(type)) != nullptr;
}

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(GpsPageWiring, StartUpGivesThePageTypesTheirClasses)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            std::unique_ptr<CSubsystem> receiver(CreateSubsystem('gpsr'));
            auto* gps = dynamic_cast<CKLN89GPSRadio*>(receiver.get());
            const bool made = gps && isPage<CGPSPageNAV>(*gps, R::kPageNAV) &&
                              isPage<CGPSPageFPL>(*gps, R::kPageFPL) && isPage<CGPSPageCAL>(*gps, R::kPageCAL) &&
                              isPage<CGPSPageOTH>(*gps, R::kPageOTH) &&
                              isPage<CGPSPageDIRECTTO>(*gps, R::kPageDIRECTTO) &&
                              isPage<CGPSPageDUP>(*gps, R::kPageDUP) && isPage<CGPSPageMSG>(*gps, R::kPageMSG);
            std::_Exit(made ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GpsPageWiring, StartedInTheAircraftTheNavigationPageShowsNoLeg)
{
    gps_test::CountedChecks checks;
    container_test::VehicleWithSystems fixture;
    installGps();
    CSystems& systems = fixture.read(container_test::entry("gpsr", ""));
    systems.Initialize();
    auto* gps = dynamic_cast<CKLN89GPSRadio*>(systems.FindSubsystemOfType('gpsr'));
    ASSERT_NE(gps, nullptr);
    systems.NotifyHookD();
    ASSERT_EQ(gps->isInitialized(), 1);
    gps->setState(R::kStateNAV);
    gps->pressButton(21);
    ASSERT_EQ(gps->getFocusPage(), gps->getPage(R::kPageNAV));
    gps_test::CTextGrid grid(*gps);
    gps->drawFocusPage();
    EXPECT_TRUE(grid.has(2, 7, "DTK ---^"));
    EXPECT_TRUE(grid.has(2, 16, "TK ---^"));
}

} // namespace
