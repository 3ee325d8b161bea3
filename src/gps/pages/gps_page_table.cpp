// The receiver's pages by type: the one table that names each page's class.
// A page whose class is still to come is a blank page of its type.
#include <new>

#include "gps/pages/gps_alt_page.h"
#include "gps/pages/gps_page.h"
#include "gps/pages/gps_page_act.h"
#include "gps/pages/gps_page_apt.h"
#include "gps/pages/gps_page_cal.h"
#include "gps/pages/gps_page_direct_to.h"
#include "gps/pages/gps_page_fpl.h"
#include "gps/pages/gps_page_int_usr.h"
#include "gps/pages/gps_page_nav.h"
#include "gps/pages/gps_page_navaid.h"
#include "gps/pages/gps_page_nrst.h"
#include "gps/pages/gps_page_oth.h"
#include "gps/pages/gps_set_page.h"
#include "gps/pages/gps_startup_pages.h"
#include "gps/radio/kln89_radio.h"

namespace {

// Draws black, takes no button, and skips what a file holds for it.
class CGPSBlankPage : public CGPSPage {
public:
    explicit CGPSBlankPage(int32_t type)
        : pageType(type)
    {
    }
    int32_t GetPageType() const override { return pageType; }

private:
    int32_t pageType;
};

template <int32_t Type> std::unique_ptr<CGPSPage> blank() { return std::make_unique<CGPSBlankPage>(Type); }
template <class Page> std::unique_ptr<CGPSPage> page() { return std::make_unique<Page>(); }

using PageMaker = std::unique_ptr<CGPSPage> (*)();

// By page type; entry 0 is no page.
constexpr PageMaker kPages[CKLN89GPSRadio::PAGE_TYPE_COUNT] = {
    nullptr,
    &page<CGPSPagePowerOn>,
    &page<CGPSPageSelfTest>,
    &page<CGPSPageInitialization>,
    &page<CGPSPageDatabase>,
    &page<CGPSPageFuelOnBoard>,
    &page<CGPSPageAPT>,
    &page<CGPSPageVOR>,
    &page<CGPSPageNDB>,
    &page<CGPSPageINT>,
    &page<CGPSPageUSR>,
    &page<CGPSPageACT>,
    &page<CGPSPageNAV>,
    &page<CGPSPageFPL>,
    &page<CGPSPageCAL>,
    &page<CGPSPageSET>,
    &page<CGPSPageOTH>,
    &page<CGPSPageALT>,
    &page<CGPSPageNRST>,
    &page<CGPSPageDIRECTTO>,
    &page<CGPSPageDUP>,
    &page<CGPSPageMSG>,
    &page<CGPSPageCTR>,
};

} // namespace

std::unique_ptr<CGPSPage> makeGPSPage(int32_t pageType)
{
    if (pageType <= 0 || pageType >= CKLN89GPSRadio::PAGE_TYPE_COUNT) return nullptr;
    return kPages[pageType]();
}
