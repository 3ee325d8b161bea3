/*
 * Turns the signed distance from the receiver's active leg into a needle position, a steering text
 * or a scale text, and draws the one the mode selects. Draw shifts a surface to page coordinates
 * and hands it to DrawContent, which asks ContentText for the text; an empty text is the signal to
 * draw the bar instead. SetRadio puts mode and scale at their starting values. OnMouseEvent steps
 * the mode, while StepFullScale changes the range that the needle and the scale text share.
 */
#include "gps/fields/gps_cdi_field.h"

#include <cmath>
#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"
#include "sim/navigation/segment.h"

namespace {

constexpr int32_t kCdiRow = 1;
constexpr int32_t kBarColumn = 10;
constexpr int32_t kSteeringColumn = 9;
constexpr int32_t kScaleColumn = 8;
constexpr int32_t kCdiLength = 15;
constexpr int32_t kCdiLeftButton = 1;
constexpr int32_t kCdiRightButton = 2;
// The side marks of the cross-track text.
constexpr char kRightOfLeg = 96;
constexpr char kLeftOfLeg = 92;

}  // namespace

void CGPSCDIField::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPageField::SetRadio(owner);
    SetLength(kCdiLength);
    mode = kDeviationBar;
    fullScale = 5.0F;
}

double CGPSCDIField::CrossTrackFeet() const
{
    const CKLN89GPSRadio* gps = getRadio();
    const CSegment* segment = gps ? gps->GetActiveSegment() : nullptr;
    return segment ? segment->GetSignedCrossTrack(gps->presentPosition()) : 0.0;
}

// The sign is turned because the needle shows where the leg lies: 1.25 nm right of the leg at a
// full scale of 5 gives -0.25, left of centre. The result is not limited here; DrawDeviationBar
// clamps it.
float CGPSCDIField::Deviation() const
{
    return static_cast<float>(-CrossTrackFeet() / (fullScale * CKLN89GPSRadio::kFeetPerNauticalMile));
}

void CGPSCDIField::StepFullScale()
{
    // 0.3 has no exact binary form, so it is matched within a tolerance; 1.0 and 5.0 are exact and
    // compare directly.
    if (std::fabs(fullScale - 0.3F) < 1e-4F) {
        fullScale = 1.0F;
    } else if (fullScale == 1.0F) {
        fullScale = 5.0F;
    } else if (fullScale == 5.0F) {
        fullScale = 0.3F;
    }
}

std::string CGPSCDIField::FormatCrossTrack()
{
    CKLN89GPSRadio* gps = getRadio();
    if (!gps || gps->getNavigationMode() == CKLN89GPSRadio::kNoNavigation) return "-.--";
    const float c = static_cast<float>(CrossTrackFeet() * gps->getDistanceFactor());
    crossTrack = c;
    const char side[2] = {c >= 0.0F ? kRightOfLeg : kLeftOfLeg, '\0'};
    const double size = std::fabs(c);
    char out[32];
    if (size <= 10.0) {
        std::snprintf(out, sizeof out, "%4.2f%s", size, side);
    } else if (size <= 100.0) {
        std::snprintf(out, sizeof out, "%4.1f%s", size, side);
    } else {
        return "-.--";
    }
    return out;
}

std::string CGPSCDIField::ContentText()
{
    CKLN89GPSRadio* gps = getRadio();
    if (!gps) return {};
    const char* unit = gps->getDistanceUnitsText();
    const bool navigating = gps->getNavigationMode() != CKLN89GPSRadio::kNoNavigation && gps->GetActiveSegment();
    char line[64];
    if (mode == kDeviationBar) return navigating ? std::string() : "&&F&L A&G&&";
    if (mode == kSteering) {
        if (!navigating) {
            std::snprintf(line, sizeof line, "Fly -  --.-%s", unit);
        } else {
            crossTrack = static_cast<float>(CrossTrackFeet() * gps->getDistanceFactor());
            // The letter is the way back to the leg, not the side the receiver is on: right of the
            // leg, or exactly on it, reads L.
            std::snprintf(line, sizeof line, "Fly %s%6.2f%s", crossTrack >= 0.0F ? "L" : "R",
                          static_cast<double>(std::fabs(crossTrack)), unit);
        }
        return line;
    }
    std::snprintf(line, sizeof line, "CDI Scale:%3.1f%s",
                  static_cast<double>(fullScale * CKLN89GPSRadio::kFeetPerNauticalMile * gps->getDistanceFactor()),
                  unit);
    return line;
}

void CGPSCDIField::DrawContent(const CDrawSurface& surface)
{
    CKLN89GPSRadio* gps = getRadio();
    if (!gps) {
        GPS_REPORT("gps != NULL");
        return;
    }
    // Holds the surface for this call alone and is cleared at the end, since the surface may be a
    // local of the caller, as in Draw.
    drawTarget = &surface;
    gps->setDisplayColor();
    const std::string text = ContentText();
    if (mode == kSteering) {
        gps->drawText(surface, kCdiRow, kSteeringColumn, text.c_str());
    } else if (mode == kFullScale) {
        gps->drawText(surface, kCdiRow, kScaleColumn, text.c_str());
    } else if (!text.empty()) {
        gps->drawText(surface, kCdiRow, kBarColumn, text.c_str());
    } else {
        const float deviation = Deviation();
        bool to = true;
        if (gps->getNavigationMode() == CKLN89GPSRadio::kFlightPlan) {
            const SPosition here = gps->presentPosition();
            // The nearer end of the leg decides: 30 from the start and 10 from the end shows "to",
            // the reverse shows "from", and equal distances show "to". Outside flight plan mode it
            // stays "to".
            to = CKLN89GPSRadio::distanceBetween(here, gps->getActiveFrom().position) >=
                 CKLN89GPSRadio::distanceBetween(here, gps->getActiveTo().position);
        }
        if (to) {
            DrawToIndicator(kCdiRow, kBarColumn, deviation);
        } else {
            DrawFromIndicator(kCdiRow, kBarColumn, deviation);
        }
    }
    drawTarget = nullptr;
}

void CGPSCDIField::Draw()
{
    if (!hasRadio()) return;
    CKLN89GPSRadio* gps = getRadio();
    if (gps->getDisplayScale() == 0) UpdateHover();
    // The page's cells, seen through the field's rectangle.
    const CDrawSurface page(-GetX(), -GetY(), gps->getDisplayWidth(), gps->getDisplayHeight(), this);
    // While hovered the content blinks but the underline stays lit, so the field can still be
    // found in the dark phase.
    if (!hovered || CKLN89GPSRadio::isBlinkOn()) DrawContent(page);
    if (hovered) {
        useHighlightColor();
        DrawUnderline(0, 0, length);
    }
}

int CGPSCDIField::OnMouseEvent(SComponentEvent& event)
{
    if (!handleClick(event) || !event.IsSingleClick()) return 1;
    if (event.buttons & kCdiLeftButton) {
        // Left runs 0, 1, 2, 0 and right runs the reverse; with both buttons set, left wins.
        mode = mode == kFullScale ? kDeviationBar : mode + 1;
    } else if (event.buttons & kCdiRightButton) {
        mode = mode == kDeviationBar ? kFullScale : mode - 1;
    }
    return 1;
}
