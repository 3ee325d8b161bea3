/*
 * Two pages that draw only their frame and a line saying there is no data. The user page also
 * builds a full set of entry fields, which UpdateFields keeps hidden, and owns a list of user
 * waypoints that can be searched by distance. ShowUserWaypoint ties these together: it fills the
 * fields from a waypoint and sets the identifier under which SaveRemarks files the remark lines.
 */
#include "gps/pages/gps_page_int_usr.h"

#include "foundation/streams/tagged_stream.h"
#include "gps/radio/kln89_radio.h"

namespace {

// The nearest user waypoint lies closer than this (feet).
constexpr double kUserWaypointReach = 1e11;

// A page that says it has no data, with its frame.
void drawNoDataPage(CGPSPage& page, const char* text)
{
    // The radio is not checked here; both callers test hasRadio first.
    const CKLN89GPSRadio* radio = page.getRadio();
    radio->setDisplayColor();
    radio->drawText(page, 1, 9, text);
    page.DrawSeparator();
    page.DrawStatusColumn(page.GetInitials().c_str(), page.pageNumber, true);
    page.DrawGroupIndicator(page.groupIndicator);
}

} // namespace

// ---------------------------------------------------------------- intersections

CGPSPageINT::CGPSPageINT()
{
    setSubPages(1, 1);
    groupIndicator = kGroupINT;
}

int32_t CGPSPageINT::GetPageType() const { return CKLN89GPSRadio::kPageINT; }

void CGPSPageINT::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!hasRadio()) return;
    startNumbering("INT");
}

void CGPSPageINT::Draw()
{
    CGPSPage::Draw();
    if (hasRadio()) drawNoDataPage(*this, "No INT Data");
}

// ---------------------------------------------------------------- user waypoints

CGPSPageUSR::CGPSPageUSR()
{
    setSubPages(0, 1);
    groupIndicator = kGroupUSR;
    identField.SetLength(5);
    referenceField.SetLength(5);
    // The lengths match the prompts that SetRadio fills in: "User Pos L/L?" has 13 characters and
    // "Present Pos?" has 12.
    latLonPrompt.SetLength(13);
    radialDistancePrompt.SetLength(13);
    presentPositionPrompt.SetLength(12);
    for (auto& field : remarkFields) field.SetLength(16);
}

int32_t CGPSPageUSR::GetPageType() const { return CKLN89GPSRadio::kPageUSR; }

void CGPSPageUSR::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPage::SetRadio(owner);
    if (!hasRadio()) return;
    startNumbering("USR");
    referenceEdited = 0;
    lastValidIdentifier.clear();
    struct SPlace {
        CGPSComponentBase* field;
        int32_t row;
        int32_t column;
    };
    // Several fields share the same cells, such as the prompts, the latitude and longitude and the
    // remark lines on rows 1 to 3, so they cannot all be shown together.
    const SPlace places[] = {
        { &identField, 0, 8 },          { &latLonPrompt, 1, 8 },       { &radialDistancePrompt, 2, 8 },
        { &presentPositionPrompt, 3, 8 }, { &latitudeField, 1, 10 },   { &longitudeField, 2, 10 },
        { &toFromField, 3, 8 },         { &referenceField, 1, 16 },    { &radialField, 2, 15 },
        { &radialTenthsField, 2, 19 },  { &distanceField, 3, 14 },     { &distanceTenthsField, 3, 18 },
        { &remarkFields[0], 1, 7 },     { &remarkFields[1], 2, 7 },    { &remarkFields[2], 3, 7 },
    };
    for (const SPlace& place : places) {
        place.field->SetRadio(owner);
        place.field->placeAtCell(place.row, place.column);
        // Each radio gets the fields placed anew, but they become children of the page only once.
        if (!userFieldsAdded) AddChild(place.field);
    }
    userFieldsAdded = true;
    latLonPrompt.SetText("User Pos L/L?");
    radialDistancePrompt.SetText("User Pos R/D?");
    presentPositionPrompt.SetText("Present Pos?");
    // Radial and distance are each split into a whole part and a tenths digit, so the ranges are
    // 0.0 to 359.9 and 0.0 to 999.9.
    radialField.SetMinimum(0);
    radialField.SetMaximum(359);
    radialTenthsField.SetMinimum(0);
    radialTenthsField.SetMaximum(9);
    distanceField.SetMinimum(0);
    distanceField.SetMaximum(999);
    distanceTenthsField.SetMinimum(0);
    distanceTenthsField.SetMaximum(9);
    UpdateFields();
    // Only the selection is dropped; the waypoint list outlives a change of radio.
    currentWaypoint = nullptr;
}

void CGPSPageUSR::Draw()
{
    CGPSPage::Draw();
    if (hasRadio()) drawNoDataPage(*this, "No USR Data");
}

void CGPSPageUSR::UpdateFields() { SetChildrenVisible(false); }

void CGPSPageUSR::HandleButton(int32_t* code)
{
    CGPSPage::HandleButton(code);
    if (*code == CKLN89GPSRadio::kButtonPageLeft) referenceEdited = 0;
}

int CGPSPageUSR::ReadTag(STag tag, CStream& stream)
{
    // Other tags belong to the base class, which must get them with the stream still unread.
    if (tag != STag('bk89')) return CGPSPage::ReadTag(tag, stream);
    remarks.Read(stream);
    return kTagHandled;
}

void CGPSPageUSR::WriteTags(CStream& stream)
{
    CGPSPage::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    remarks.Write(stream, "-- Remark List --");
}

void CGPSPageUSR::LoadRemarks(const std::string& name) { remarks.Load(name, remarkFields); }

// Files the lines under lastValidIdentifier, which ShowUserWaypoint sets and SetRadio clears, and
// not under the text now in the identifier field.
void CGPSPageUSR::SaveRemarks() { remarks.Save(lastValidIdentifier, remarkFields); }

// The page takes ownership; null is ignored. As the list holds pointers, currentWaypoint stays
// valid when the vector grows.
void CGPSPageUSR::AddUserWaypoint(std::unique_ptr<CGPSUserDefinedWaypoint> waypoint)
{
    if (waypoint) waypoints.push_back(std::move(waypoint));
}

// Scans the whole list, with each waypoint taken at altitude 0, and shows the winner on the page
// as a side effect. When it returns false, the waypoint shown before stays selected.
bool CGPSPageUSR::FindNearestUserWaypoint(const SPosition* from)
{
    if (!from) return false;
    CGPSUserDefinedWaypoint* nearest = nullptr;
    double nearestDistance = kUserWaypointReach;
    for (const auto& waypoint : waypoints) {
        const SPosition at(waypoint->latitude, waypoint->longitude, 0.0);
        const double distance = from->DistanceTo(at);
        // The strict comparison keeps the earlier waypoint when two are equally far.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = waypoint.get();
        }
    }
    if (!nearest) return false;
    ShowUserWaypoint(nearest);
    return true;
}

// The page only borrows the pointer, so the waypoint must live as long as it is the current one.
// Null leaves the page as it was.
void CGPSPageUSR::ShowUserWaypoint(CGPSUserDefinedWaypoint* waypoint)
{
    if (!waypoint) return;
    identField.SetText(waypoint->name);
    latitudeField.SetLatitude(waypoint->latitude);
    longitudeField.SetLongitude(waypoint->longitude);
    referenceField.SetText(waypoint->reference);
    // Read back after SetText, so this is the trimmed text as the field holds it.
    lastValidIdentifier = identField.GetTrimmedText();
    currentWaypoint = waypoint;
    pageNumber = 1;
}
