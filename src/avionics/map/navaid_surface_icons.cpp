/*
 * Chooses, loads, draws and measures the bitmap symbols of the vector map. An airport or station
 * is turned into a row of the symbol table, the row into a file name, and the name is the key
 * under which LoadIcon keeps the bitmap in the list of its kind. DrawIcon and the half-size
 * methods only look in those lists, so LoadIcon has to run first for an icon to show or to count
 * in a size.
 */
#include "avionics/map/navaid_surface_icons.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "avionics/map/navaid_vector_surface.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/navaid.h"
#include "sim/navigation/flight_plan.h"

namespace {

// Damaged icon files and airports with a symbol class outside the table are
// named once per run, not every frame.
bool firstReport(const std::string& key)
{
    // The set lives as long as the program and is shared by all maps; insert reports true only for
    // a key not yet in it.
    static std::set<std::string> told;
    return told.insert(key).second;
}

}  // namespace

std::string flightPlanSymbolIcon(int row)
{
    // Station names count from 0 again: row 27 asks for station icon 2.
    if (row >= kFirstStationSymbolRow) return NavaidIconName(row - kFirstStationSymbolRow, false, false, false);
    return AirportIconName(row, false, false, false);
}

PUIBitmap* CNavaidSurfaceIconList::Find(const char* name) const
{
    for (const auto& icon : icons) {
        if (icon->name == name) return icon.get();
    }
    return nullptr;
}

std::string CNavaidVectorSurface::GetAirportIconName(const CAirport& airport) const
{
    // The search flag (record byte 258) picks the lit variants of the
    // symbols; the class is a signed record byte, so data can reach past the
    // airport rows.
    const int row = AirportIconRow(airport.mCategory, airport.mSearchFlag ? 1 : 0, airport.mOwnership);
    if (row < 0 || row >= kFirstStationSymbolRow) {
        ReportBadIconRow(airport, row);
        return {};
    }
    return flightPlanSymbolIcon(row);
}

void CNavaidVectorSurface::ReportBadIconRow(const CAirport& airport, int row) const
{
    // The key prefixes "row:" and "file:" keep the two sorts of report apart in the one set.
    if (!firstReport("row:" + std::string(airport.GetKey().getText()))) return;
    std::fprintf(stderr, "Airport %s: symbol row %d is not in the symbol table; no icon drawn.\n",
                 airport.GetKey().getText(), row);
}

std::string CNavaidVectorSurface::GetNavaidIconName(const CNavaid& navaid)
{
    return flightPlanSymbolIcon(kFirstStationSymbolRow + NavaidIconRow(navaid.GetType()));
}

void CNavaidVectorSurface::LoadIcon(const char* name, int kind)
{
    if (kind < 0 || kind > 2 || !name) return;
    CNavaidSurfaceIconList& list = iconLists[kind];
    // Callers ask for the icon each time they draw it, so this early return is what keeps the file
    // from being read every frame. It also finds icons whose loading failed.
    if (list.Find(name)) return;
    auto icon = std::make_unique<PUIBitmap>();
    icon->name = name;
    try {
        icon->LoadFile(name);
    } catch (const char* message) {
        // The icon stays listed without pixels, so the file is read once.
        icon->DestroyPixels();
        if (firstReport(std::string("file:") + name)) std::fprintf(stderr, "Icon %s: %s\n", name, message);
    }
    list.Append(std::move(icon));
}

void CNavaidVectorSurface::DrawIcon(int x, int y, const char* name, int kind) const
{
    if (kind < 0 || kind > 2 || !name) return;
    PUIBitmap* icon = iconLists[kind].Find(name);
    if (!icon || !icon->HasPixels() || icon->GetPixelType() != CUI1555Pixel::kPixelType) return;
    const int w = icon->GetFrame().width();
    const int h = icon->GetFrame().height();
    const uint16_t* pixels = icon->GetPixels1555();
    // The pitch is in bytes and a pixel takes two, so the row step in pixels is half of it. It can
    // exceed the width.
    const int stride = icon->GetPitch() / 2;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const SUIColor16 c = colorFrom1555(pixels[stride * j + i]);
            // A pixel without green counts as transparent, whatever its red and blue, so such
            // colours in an icon file do not show.
            if (c.green == 0) continue;
            CDrawSurface::setColor(static_cast<int>(c.red / 65536.0 * 255.0), static_cast<int>(c.green / 65536.0 * 255.0),
                                   static_cast<int>(c.blue / 65536.0 * 255.0));
            // Centres the icon on (x, y): one 16 pixels wide covers x - 8 to x + 7.
            drawPixel(x + i - w / 2, y + j - h / 2);
        }
    }
}

void CNavaidVectorSurface::GetIconHalfSize(const char* name, int kind, int* halfWidth, int* halfHeight) const
{
    *halfWidth = 0;
    *halfHeight = 0;
    if (kind < 0 || kind > 2 || !name) return;
    const PUIBitmap* icon = iconLists[kind].Find(name);
    // Only icons of 1-5-5-5 pixels have a size.
    if (!icon || !icon->HasPixels() || icon->GetPixelType() != CUI1555Pixel::kPixelType) return;
    *halfWidth = icon->GetFrame().width() / 2;
    *halfHeight = icon->GetFrame().height() / 2;
}

void CNavaidVectorSurface::GetAirportIconHalfSize(int* halfWidth, int* halfHeight, const CAirport& airport) const
{
    *halfWidth = 0;
    *halfHeight = 0;
    // An icon not yet loaded, or a map without icon graphics, adds nothing, which leaves just the
    // 3-pixel margin below. A loaded icon 16 pixels wide gives 8 + 3 = 11.
    if (flags & kIconGraphics) {
        const std::string name = GetAirportIconName(airport);
        if (!name.empty()) GetIconHalfSize(name.c_str(), 0, halfWidth, halfHeight);
    }
    *halfWidth += 3;
    *halfHeight += 3;
}

void CNavaidVectorSurface::GetNavaidIconHalfSize(int* halfWidth, int* halfHeight, const CNavaid& navaid,
                                                 int kind) const
{
    *halfWidth = 0;
    *halfHeight = 0;
    // Kind 0 is the airports' list, so for a station it leaves both sizes at 0, without the
    // margin.
    if (kind != 1 && kind != 2) return;
    if (flags & kIconGraphics) GetIconHalfSize(GetNavaidIconName(navaid).c_str(), kind, halfWidth, halfHeight);
    *halfWidth += 3;
    *halfHeight += 3;
}
