#include "gps/pages/gps_page.h"

#include "gps/radio/kln89_radio.h"
#include "gps/radio/gps_check.h"

void CGPSPage::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSComponentBase::SetRadio(owner);
    pageNumber = firstPageNumber;
    returnPageType = 0;
    SetInitials("XXX");
    SetPosition(0, 0);
    SetSize(CKLN89GPSRadio::kDisplayWidth, CKLN89GPSRadio::kDisplayHeight);
}

void CGPSPage::HandleButton(int32_t*) {}
void CGPSPage::Update(double) {}
void CGPSPage::ShowAsActive() {}
void CGPSPage::PreviousPage() {}
void CGPSPage::NextPage() {}
void CGPSPage::UpdateFields() {}

void CGPSPage::ReturnToPreviousPage()
{
    CKLN89GPSRadio* radio = getRadio();
    if (radio) radio->setFocusPage(radio->getPage(returnPageType));
}

void CGPSPage::Draw()
{
    CDrawSurface::setColor(0, 0, 0);
    fillSurface();
}

void CGPSPage::SetInitials(const char* text)
{
    if (!text) {
        GPS_REPORT("initials != NULL");
        return;
    }
    initials = text;
}
