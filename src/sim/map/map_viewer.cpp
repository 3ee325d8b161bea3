/*
 * Keeps one chart chosen among those loaded at construction and draws it, with overlays, into a
 * window rectangle. Draw does the work of a frame in a fixed order: choose the chart, settle the
 * scroll offset, let the chart update its tiles around the window's centre, draw the tiles, then
 * put either the notice or the measuring line and airplanes on top. Key handlers, SetScroll and
 * the follow mode write the same scroll offset, and the mouse methods add it to turn screen points
 * into chart pixels. The chosen chart is a bare pointer into the owned list, null while no chart
 * holds the position.
 */
#include "sim/map/map_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/archives/system_archives.h"
#include "foundation/text/string_list.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/time/frame_time.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"

int32_t gMapNoticeTimeLeft = kMapNoticeTime;

namespace {

constexpr double kPickReach = 18228.0;    // 3 NM
constexpr double kPickMargin = 6076.0;    // 1 NM
constexpr int32_t kScrollSpeed = 100;     // pixels a second
constexpr int kMeasureLineColour = 1;
constexpr int kMeasureBoxColour = 7;
constexpr int kTextColour = 255;
constexpr int kShadowColour = 0;
constexpr int32_t kMeasureBoxGap = 15;  // pixels from the end point to the box

enum { kUserIcon, kUserCameraIcon, kOtherIcon, kOtherCameraIcon };

int32_t* cellOf(uint32_t function) { return gKeyManager.FindCellById(STag(function)); }

}  // namespace

// The angle comes from two elements of the orientation matrix, and atan2 gives it from -pi to pi,
// so negative results are moved up by a full turn. A tiny negative angle such as -1e-20 rounds to
// exactly kTwoPi in that addition, which is why the last line turns it into 0.
double headingOf(const CWorldObject* object)
{
    const auto* model = dynamic_cast<const CModelObject*>(object);
    if (!model) return 0.0;
    const SMatrix& m = model->GetOrientation();
    double heading = std::fmod(std::atan2(m.m02, m.m22), kTwoPi);
    if (heading < 0.0) heading += kTwoPi;
    return heading >= kTwoPi ? 0.0 : heading;
}

EMapPick ChooseMapPick(bool hasAirport, double airportDistance, bool hasNavaid, double navaidDistance)
{
    const bool airportNear = hasAirport && airportDistance < kPickReach;
    const bool navaidNear = hasNavaid && navaidDistance < kPickReach;
    // With the airport at 9000 ft, a navaid at 4000 is 5000 nearer and the airport still wins; a
    // navaid at 2000 is 7000 nearer, beyond the margin, and is picked. With 20000 and 15000 the
    // margin favours the airport, but it is out of reach, so the navaid is picked.
    if (hasAirport && hasNavaid && airportDistance >= navaidDistance) {
        if (airportDistance - navaidDistance > kPickMargin) return navaidNear ? EMapPick::kNavaid : EMapPick::kNothing;
        if (airportNear) return EMapPick::kAirport;
        return navaidNear ? EMapPick::kNavaid : EMapPick::kNothing;
    }
    // An airport that gets here is alone or the nearer of the two. If it is out of reach, a navaid
    // farther away is too, so the navaid needs no test.
    if (hasAirport) return airportNear ? EMapPick::kAirport : EMapPick::kNothing;
    return navaidNear ? EMapPick::kNavaid : EMapPick::kNothing;
}

CMapViewer::CMapViewer()
{
    StringList names(false);
    FindFilesByExtension("MAPS", "MAP", names, true, nullptr);
    StringIter walk(&names);
    while (!walk.isDone()) {
        const char* name = walk.next(true)->getText();
        auto map = std::make_unique<CMapFile>();
        // The try block stands inside the loop so that one bad chart skips itself; the failed
        // CMapFile is released by its unique_ptr.
        try {
            map->Load(name);
        } catch (const VRK_BasicException& error) {
            // Charts are data: the others still load.
            std::fprintf(stderr, "%s\n", error.getMessage());
            continue;
        }
        maps.push_back(std::move(map));
    }
    for (int i = 0; i < 4; ++i) icons[i].load(kIconFiles[i], true, 1);
    controls.SetOwner(this);
    controls.AddDevice('keyb');
    BindKeys();
}

// The bindings point at the keys of the loaded key set: they are dropped
// before the situation loads another set and made again afterwards.
void CMapViewer::BindKeys()
{
    const struct {
        uint32_t function;
        CBindingHandler handler;
    } bindings[] = {{'cklf', bindingHandler<&CMapViewer::ScrollLeft>},
                    {'ckri', bindingHandler<&CMapViewer::ScrollRight>},
                    {'ckup', bindingHandler<&CMapViewer::ScrollUp>},
                    {'ckdn', bindingHandler<&CMapViewer::ScrollDown>}};
    for (const auto& binding : bindings)
        if (int32_t* cell = cellOf(binding.function))
            controls.AddSimpleBinding(cell, binding.handler, 1);
}

void CMapViewer::UnbindKeys() { controls.RemoveAllBindings(); }

CMapViewer::~CMapViewer()
{
    controls.SetActive(false);
    controls.RemoveAllBindings();
    for (CPackedBitmapSet& set : icons) set.free();
    maps.clear();
}

void CMapViewer::SetWindow(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    x0 = left;
    y0 = top;
    x1 = right;
    y1 = bottom;
}

// The old chart gives up its tiles before the search, even if the search picks it again. The
// smallest diagonal wins, and on a tie the chart loaded earlier stays because the comparison is
// strict.
void CMapViewer::ChooseMap(const SPosition& position)
{
    if (current) current->FreeTiles();
    current = nullptr;
    double best = 0.0;
    for (const auto& map : maps) {
        if (!map->Contains(position)) continue;
        const double diagonal = map->GetDiagonal();
        if (!current || diagonal < best) {
            current = map.get();
            best = diagonal;
        }
    }
}

// The upper limits are kept at 0 or more because std::clamp needs a range that is not reversed. A
// chart 3000 wide in a window from 0 to 600 scrolls to 2400 at most.
void CMapViewer::ClampScroll()
{
    if (!current) return;
    // A window larger than the chart shows it from its first pixel.
    const int32_t maxX = std::max(0, current->width - (x1 - x0));
    const int32_t maxY = std::max(0, current->height - (y1 - y0));
    scrollX = std::clamp(scrollX, 0, maxX);
    scrollY = std::clamp(scrollY, 0, maxY);
}

void CMapViewer::GetScroll(int32_t& x, int32_t& y) const
{
    x = scrollX;
    y = scrollY;
}

void CMapViewer::SetScroll(int32_t x, int32_t y)
{
    if (!current) return;
    scrollX = x;
    scrollY = y;
    ClampScroll();
}

// The points are kept in chart pixels, so the line stays on the same place of the chart while it
// scrolls. A click at x 150 in a window that starts at 100, scrolled by 400, is chart pixel 450.
void CMapViewer::BeginMeasure(int32_t x, int32_t y)
{
    if (!current) return;
    measureX0 = measureX1 = x - x0 + scrollX;
    measureY0 = measureY1 = y - y0 + scrollY;
    measuring = 1;
}

void CMapViewer::UpdateMeasure(int32_t x, int32_t y)
{
    measureX1 = x - x0 + scrollX;
    measureY1 = y - y0 + scrollY;
}

void CMapViewer::EnableControls(int32_t flag)
{
    controlsEnabled = flag;
    controls.SetActive(flag != 0);
    // Focus is taken when the controls are switched on; switching them off leaves the focus owner
    // as it is.
    if (flag && gControlEventManager) gControlEventManager->SetFocusOwner(this);
}

void CMapViewer::Scroll(CKey* key, uint32_t function, int32_t dx, int32_t dy)
{
    // The key's cell is cleared before the early returns, so the press counts as handled even
    // without a chart. Without a key or its cell, the function code finds the cell.
    if (const int32_t* cell = key && key->GetCell() ? key->GetCell() : cellOf(function)) controls.ClearKey(*cell);
    if (!current) return;
    // The first scroll key just ends following. Moving the offset while follow is set would be
    // lost, because Draw centres it again on the next frame.
    if (follow) {
        follow = 0;
        return;
    }
    // The product is taken in 64 bits and the fraction is dropped: a frame time of 6554, a tenth
    // of a second, times 100 gives 655400, and divided by 65536 that is 10 pixels.
    const int32_t step = static_cast<int32_t>(int64_t{gFrameTime} * kScrollSpeed / 65536);
    scrollX += dx * step;
    scrollY += dy * step;
    ClampScroll();
}

int CMapViewer::ScrollLeft(CKey* key, int32_t)
{
    Scroll(key, 'cklf', -1, 0);
    return 1;
}

int CMapViewer::ScrollRight(CKey* key, int32_t)
{
    Scroll(key, 'ckri', 1, 0);
    return 1;
}

int CMapViewer::ScrollUp(CKey* key, int32_t)
{
    Scroll(key, 'ckup', 0, -1);
    return 1;
}

int CMapViewer::ScrollDown(CKey* key, int32_t)
{
    Scroll(key, 'ckdn', 0, 1);
    return 1;
}

int CMapViewer::Draw(const SPosition& position)
{
    // The choice is made again only when the position has left the current chart, so the chart
    // does not change while it still holds the position.
    if (!current || !current->Contains(position)) ChooseMap(position);
    if (!current) return 0;
    // Half the window is taken off the position's pixel: at 1000 in a window from 0 to 640 the
    // scroll becomes 680. Near a chart edge the clamp wins and the position moves off the centre.
    if (follow) {
        int32_t px = 0, py = 0;
        current->PositionToPixel(position, px, py);
        scrollX = px - (x1 - x0) / 2;
        scrollY = py - (y1 - y0) / 2;
        ClampScroll();
    }
    const int32_t size = current->tileSize;
    // This needs the final scroll offset, as the chart is told the pixel at the window's centre.
    current->UpdateTiles(scrollX + (x1 - x0) / 2, scrollY + (y1 - y0) / 2);
    for (const auto& tile : current->tiles) {
        if (tile->bitmap.isEmpty()) continue;
        // Column 3 of 256-pixel tiles, scrolled by 700 in a window that starts at 10, lands at 10
        // + 768 - 700 = 78. Tiles wholly outside are skipped below, and those crossing an edge are
        // cut to the window by the draw call.
        const int64_t left = int64_t{x0} + int64_t{tile->column} * size - scrollX;
        const int64_t top = int64_t{y0} + int64_t{tile->row} * size - scrollY;
        if (left > x1 || top > y1 || left + size <= x0 || top + size <= y0) continue;
        tile->bitmap.drawInRect(static_cast<int32_t>(left), static_cast<int32_t>(top), x0, y0, x1, y1);
    }
    // The countdown runs only in frames that have drawn a chart. Until it ends, the early return
    // keeps the measuring line and the airplanes off the chart.
    if (gMapNoticeTimeLeft > 0) {
        gMapNoticeTimeLeft -= gFrameTime;
        DrawNotice();
        return 1;
    }
    if (measuring) DrawMeasure();
    DrawAirplanes();
    return 1;
}

void CMapViewer::DrawNotice() const
{
    if (!gMonoFont) return;
    const int32_t middle = (y0 + y1) / 2;
    const int32_t step = (gSmallFont ? gSmallFont->getTextHeight("A") : gMonoFont->getTextHeight("A")) + 2;
    gMonoFont->drawCenteredBetween(x0, x1, middle - step, kTextColour, kShadowColour, "NOT APPROVED");
    gMonoFont->drawCenteredBetween(x0, x1, middle, kTextColour, kShadowColour, "FOR REAL WORLD");
    gMonoFont->drawCenteredBetween(x0, x1, middle + step, kTextColour, kShadowColour, "NAVIGATION");
}

void CMapViewer::DrawMeasure() const
{
    // Each end is clamped to the window by itself, which affects the drawn line but not the label:
    // MeasureText works from the unclamped chart pixels.
    const auto toWindow = [&](int32_t cx, int32_t cy, int32_t& wx, int32_t& wy) {
        wx = std::clamp(cx - scrollX + x0, x0, x1);
        wy = std::clamp(cy - scrollY + y0, y0, y1);
    };
    int32_t sx = 0, sy = 0, ex = 0, ey = 0;
    toWindow(measureX0, measureY0, sx, sy);
    toWindow(measureX1, measureY1, ex, ey);
    gColor = kMeasureLineColour;
    drawClippedLine(sx, sy, ex, ey);
    if (!gSmallFont) return;
    const std::string label = MeasureText();
    const char* text = label.c_str();
    const int32_t boxWidth = gSmallFont->getTextWidth(text) + 6;
    const int32_t boxHeight = gSmallFont->getTextHeight(text) + 2;
    int32_t left = ex - boxWidth / 2;
    int32_t top = ey + kMeasureBoxGap;
    // A box of 60 pixels centred on 630 would run from 600 to 659; with x1 at 639 it moves back to
    // 580. The left edge is tested last, so it wins when the box is wider than the window.
    if (left + boxWidth - 1 > x1) left = x1 - boxWidth + 1;
    if (left < x0) left = x0;
    if (top + boxHeight - 1 > y1) top = y1 - boxHeight + 1;
    fillRect(left, top, left + boxWidth - 1, top + boxHeight - 1, kMeasureBoxColour);
    gSmallFont->drawCenteredBetween(left, left + boxWidth - 1, top + 1, kTextColour, kShadowColour, text);
}

std::string CMapViewer::MeasureText() const
{
    if (!current) return std::string();
    char text[48];
    std::snprintf(text, sizeof text, "%.1f NM",
                  current->PixelDistance(measureX0, measureY0, measureX1, measureY1) / kFeetPerNauticalMile);
    return text;
}

// Draw must have found a chart first, since current is used here without a test.
void CMapViewer::DrawAirplanes() const
{
    if (!gSituation) return;
    CWorldObjectIter walk(gSituation->GetAirplaneList());
    while (CWorldObject* airplane = walk.next()) {
        const bool user = airplane == gUserObject;
        const bool viewed = airplane == gCameraObject;
        const CPackedBitmapSet& set = icons[user ? (viewed ? kUserCameraIcon : kUserIcon)
                                                 : (viewed ? kOtherCameraIcon : kOtherIcon)];
        const int32_t count = set.numBitmaps();
        if (count == 0) continue;
        // The turn is split evenly among the set's frames, beginning at heading 0: with 16 frames,
        // a quarter turn gives frame 4. The min keeps a rounded-up product from reaching past the
        // last frame.
        const int32_t frame = std::min(count - 1, static_cast<int32_t>(headingOf(airplane) / kTwoPi * count));
        const CPackedBitmap* bitmap = const_cast<CPackedBitmapSet&>(set).getBitmap(frame);
        if (!bitmap) continue;
        int32_t px = 0, py = 0;
        current->PositionToPixel(airplane->GetPosition(), px, py);
        const int32_t wx = px - scrollX + x0;
        const int32_t wy = py - scrollY + y0;
        bitmap->drawInRect(wx - bitmap->width() / 2, wy - bitmap->height() / 2, x0, y0, x1, y1);
    }
}

void CMapViewer::Click(int32_t x, int32_t y)
{
    if (!current || !gNavDataManager) return;
    SPosition position;
    current->PixelToPosition(x - x0 + scrollX, y - y0 + scrollY, position);
    // These starting values are never compared: ChooseMapPick looks at a distance only when its
    // object was found.
    double navaidDistance = -1.0, airportDistance = -1.0;
    // The finders' results are owned here and deleted when the click has been handled, whichever
    // one is shown.
    std::unique_ptr<CNavaid> navaid(gNavDataManager->FindNearestNavaid(position, navaidDistance, 0));
    std::unique_ptr<CAirport> airport(gNavDataManager->FindNearestAirport(position, airportDistance, 0));
    const EMapPick pick = ChooseMapPick(airport != nullptr, airportDistance, navaid != nullptr, navaidDistance);
    // The information windows keep what they show of these copies.
    if (pick == EMapPick::kAirport && gSituation) gSituation->ShowAirportInfo(airport.get());
    if (pick == EMapPick::kNavaid && gSituation) gSituation->ShowNavaidInfo(*navaid);
}
