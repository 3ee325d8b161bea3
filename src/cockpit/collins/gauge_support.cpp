/*
 * Helpers that run one operation over a gauge's list of click areas: reading, placing, collecting
 * art, brightness, hit tests and help. Searches go in list order, so where areas overlap the
 * earlier one wins.
 */
#include "cockpit/collins/gauge_support.h"

#include "cockpit/gauges/gauge.h"
#include "foundation/streams/streamable_object.h"

bool readGaugeArea(GaugeAreas areas, STag tag, CStream& stream)
{
    for (CClickArea* area : areas) {
        if (area->GetTag() != tag) continue;
        // Only the first area with the tag is read; without a match the stream is left untouched.
        area->ReadObject(stream, true);
        return true;
    }
    return false;
}

void setGaugeAreaOffsets(GaugeAreas areas, int32_t x, int32_t y)
{
    for (CClickArea* area : areas) area->SetOffset(x, y);
}

void collectGaugeAreaArt(GaugeAreas areas, StringList& files)
{
    for (const CClickArea* area : areas) area->CollectArtFiles(files);
}

void setGaugeAreaBrightness(GaugeAreas areas, float brightness)
{
    for (CClickArea* area : areas) area->SetBrightness(brightness);
}

CClickArea* hitGaugeArea(GaugeAreas areas, int32_t x, int32_t y)
{
    for (CClickArea* area : areas) {
        if (area->IsHit(x, y)) return area;
    }
    return nullptr;
}

bool gaugeAreaHelp(GaugeAreas areas, int32_t x, int32_t y, VRKStr& text)
{
    for (const CClickArea* area : areas) {
        // A hit area without help text doesn't end the search.
        if (area->IsHit(x, y) && area->GetHelpText(text) && text.getLength() > 0) return true;
    }
    return false;
}

void showGaugeAreaHelp(CGauge& gauge, GaugeAreas areas, int32_t x, int32_t y)
{
    VRKStr help;
    // The qualified call bypasses virtual dispatch, so a ShowHelp override can call this without
    // recursing.
    if (gaugeAreaHelp(areas, x, y, help)) gauge.DrawHelpText(help.getText(), nullptr, nullptr, nullptr, -1);
    else gauge.CGauge::ShowHelp(x, y);
}
