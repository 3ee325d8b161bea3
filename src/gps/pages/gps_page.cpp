#include "gps/pages/gps_page.h"

#include <cstdio>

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
    pageNumberField.SetRadio(owner);
    pageNumberField.SetLength(2);
    pageNumberField.SetCell(3, 3);
    pageNumberField.SetVisible(false);
    obsCourseField.SetRadio(owner);
    obsCourseField.SetMinimum(0);
    obsCourseField.SetMaximum(359);
    obsCourseField.SetCell(2, 3);
    obsCourseField.SetVisible(false);
    if (fieldsAdded) return;
    AddChild(&pageNumberField);
    AddChild(&obsCourseField);
    fieldsAdded = true;
}

void CGPSPage::UpdatePageNumberField()
{
    char number[16];
    std::snprintf(number, sizeof number, "%2d", pageNumber);
    pageNumberField.SetText(number);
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
    if (hasRadio()) obsCourseField.SetValue(getRadio()->getObsCourse());
}

void CGPSPage::SetInitials(const char* text)
{
    if (!text) {
        GPS_REPORT("initials != NULL");
        return;
    }
    initials = text;
}
