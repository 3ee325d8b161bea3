/*
 * Loads road and river polygons from the "roads" archive folder for a block of two by two half
 * tiles and draws them over the ground as textured facets. The globe drives it through the hooks
 * installed at the end: they create the manager, then load, move and free its quadrants. Once per
 * entering pass EnterItems walks the loaded sets, and each set hands its polygons to the globe
 * with a callback that leads back to the polygon. A quadrant slot must be empty before something
 * is loaded or moved into it.
 */
#include "scenery/overlays/road_overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/streams/tagged_stream.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "platform/assertion.h"
#include "render/files/art_files.h"
#include "render/images/texture_cache.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"

// Created and deleted by the hooks of installOverlayManager; null while there is no manager, which
// the other hooks that use it check for.
COverlayManager* gOverlayManager = nullptr;

namespace {

// Textured, vertex-shaded, fogged, with the three light channels.
constexpr uint32_t kOverlayDrawFlags = 525;
// A corner beyond this fog level is not seen.
constexpr int32_t kFullFog = 65000;
// Sizes the facet array in DrawOverlay and sets the limit in DropUndrawablePolygons. The message
// in LoadFile spells the 16 out and must change with it.
constexpr int32_t kMaxCorners = 16;

void reportOverlayError(const char* message)
{
    if (gGlobeHooks.reportError)
        gGlobeHooks.reportError(message);
    else
        std::fprintf(stderr, "%s\n", message);
}

// A texture record naming an art file, kept per name for the cache.
uint8_t* textureRecord(int32_t choice)
{
    static uint8_t records[2][24];
    static bool made = false;
    if (!made) {
        // The zero fill also ends the names: the copies below take 11 and 12 letters without a
        // terminator. Of the 24 bytes, 16 follow offset 8, so a name can have at most 15 letters.
        for (auto& record : records) std::memset(record, 0, sizeof record);
        const int32_t kind = MRGL_TEXTURE;
        std::memcpy(records[0], &kind, 4);
        std::memcpy(records[1], &kind, 4);
        std::memcpy(records[0] + 8, "runasph.raw", 11);
        std::memcpy(records[1] + 8, "rivertex.raw", 12);
        made = true;
    }
    // Any choice other than rivers gets the road texture.
    return records[choice == kOverlayRivers ? 1 : 0];
}

// The context must be the CRoadPolygon pointer that CRoadPolygonSet::Draw passes, since the cast
// cannot check it.
void drawRoadItem(void* context) { static_cast<CRoadPolygon*>(context)->DrawRoad(); }
void drawRiverItem(void* context) { static_cast<CRoadPolygon*>(context)->DrawRiver(); }

}  // namespace

// ---- polygon ----

int CRoadPolygon::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'tile') {
        stream.ReadInt(tileX);
        stream.ReadInt(tileZ);
        return kTagHandled;
    }
    return CComplexPolygon::ReadTag(tag, stream);
}

void CRoadPolygon::WriteTags(CStream& stream)
{
    stream.WriteTag('tile', "world tile");
    stream.WriteInt(tileX);
    stream.WriteInt(tileZ);
    CComplexPolygon::WriteTags(stream);
}

// The other polygon may be of a different kind. Then this one keeps its own tile and only the
// common part is copied.
void CRoadPolygon::Copy(const CComplexPolygon& other)
{
    if (const auto* road = dynamic_cast<const CRoadPolygon*>(&other)) {
        tileX = road->tileX;
        tileZ = road->tileZ;
    }
    CComplexPolygon::Copy(other);
}

// The copy is made for the same polygon set as the original. The non-throwing new returns null
// when memory runs out, and the failure is raised with the program's own message instead of
// std::bad_alloc.
std::unique_ptr<CComplexPolygon> CRoadPolygon::Clone() const
{
    std::unique_ptr<CRoadPolygon> copy(new (std::nothrow) CRoadPolygon(polygonSet));
    if (!copy) VRK_RAISE("No memory to clone road polygon", gMsgOutOfMemory);
    copy->Copy(*this);
    return copy;
}

void CRoadPolygon::DrawOverlay(int32_t choice)
{
    const int32_t count = GetVertexCount();
    // The corner count is tested again here because the facet array below has a fixed size, and a
    // polygon need not have passed DropUndrawablePolygons.
    if (count < 3 || count > kMaxCorners || !gLatLon) return;
    // Switched back at the end of the method. A new early return between the two calls would leave
    // the winding reversed for whatever is drawn next.
    setReverseWinding(1);
    // Clamping keeps both forms of the light in range. A level of 32000 stays 32000 for three
    // channels and gives 256 + 2000 = 2256 as a lone shade.
    const int32_t level = std::clamp(gGlobeDrawState.lightLevel, 0, 65535);
    const bool threeChannels = groundSmoothShading();
    // The three light channels are read as levels of 0..65535; a lone shade
    // is 256 + level / 16, as the ground's own polygons give it.
    const int32_t light = threeChannels ? level : 256 + level / 16;
    // Six leading words, then three per corner: a polygon of 4 corners uses 18 of the 54 words.
    int32_t facet[6 + 3 * kMaxCorners] = {MRGL_FACET_TMAP, count, 0, 0, 0, 0};
    bool seen = false;
    for (int32_t j = 0; j < count; ++j) {
        const SComplexVertex* v = GetVertex(j);
        SPosition position;
        // Vertices hold degrees, with longitude in x, latitude in z and altitude in y, while
        // positions take arc-seconds: a z of 37.5 becomes 135000.
        position.latitude = v->z * 3600.0;
        position.longitude = SLongitude(v->x * 3600.0);
        position.altitude = v->y;
        EngineVertex* vertex = gLatLon->TransformFromPosition(j, position);
        if (!vertex) continue;
        vertex->shade = light;
        if (threeChannels) {
            vertex->green = light;
            vertex->blue = light;
        }
        vertex->fog = fogLevelAtVertex(j);
        // One corner within the fog limit is enough to draw the facet; it is left out only when no
        // corner is seen.
        seen = seen || vertex->fog <= kFullFog;
        // Corners in reverse vertex order.
        int32_t* corner = facet + 6 + 3 * (count - 1 - j);
        // With 4 corners, vertex 0 lands at facet[15] and vertex 3 at facet[6]. The number stored
        // is the index given to TransformFromPosition, not the place in the facet.
        corner[0] = j;
        corner[1] = 128 << 16;
        corner[2] = 128 << 16;
    }
    if (seen) {
        mrglTexture(textureRecord(choice));
        // Coloured light reads all three channels: with the shade in the
        // first only, the facet would come out nearly black.
        const uint32_t flags = threeChannels ? kOverlayDrawFlags : kOverlayDrawFlags & ~kDrawColouredLight;
        drawTexturedFacetWithFlags(facet, flags, 0);
    }
    setReverseWinding(0);
}

// ---- set ----

int CRoadPolygonSet::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'over') {
        stream.ReadInt(overlayType);
        return kTagHandled;
    }
    return CComplexPolygonSet::ReadTag(tag, stream);
}

void CRoadPolygonSet::WriteTags(CStream& stream)
{
    stream.WriteTag('over', "overlay type");
    stream.WriteInt(overlayType);
    CComplexPolygonSet::WriteTags(stream);
}

// Only enters the polygons; the globe calls back to draw them. It is given bare pointers, so the
// set must stay loaded until the globe has finished with its items. A set of any other overlay
// type enters nothing.
void CRoadPolygonSet::Draw() const
{
    if (!gGlobe) return;
    CGlobe::ItemCallback callback = nullptr;
    int kind = 0;
    if (overlayType == kOverlayRoads) {
        callback = &drawRoadItem;
        kind = 3;
    } else if (overlayType == kOverlayRivers) {
        callback = &drawRiverItem;
        kind = 4;
    } else {
        return;
    }
    for (int32_t i = 0; i < GetPolygonCount(); ++i) {
        // The unchecked cast relies on the set holding road polygons only, which is why NewPolygon
        // makes that type.
        auto* polygon = static_cast<CRoadPolygon*>(GetPolygon(i));
        polygon->SetUserIndex(i);
        gGlobe->AddOverlayItem(callback, polygon, polygon->tileX, polygon->tileZ, kind);
    }
}

std::unique_ptr<CComplexPolygon> CRoadPolygonSet::NewPolygon(CComplexPolygonSet* owner) const
{
    std::unique_ptr<CComplexPolygon> polygon(new (std::nothrow) CRoadPolygon(owner));
    if (!polygon) VRK_RAISE("No memory CRoadPolygonSet::NewPolygon", gMsgOutOfMemory);
    return polygon;
}

// The base overload fills the new polygon from the model. The tile is a field of road polygons
// alone, so it is added here when both are of that kind; without it the globe would be given the
// wrong tile.
std::unique_ptr<CComplexPolygon> CRoadPolygonSet::NewPolygon(CComplexPolygonSet* owner,
                                                             const CComplexPolygon& model) const
{
    std::unique_ptr<CComplexPolygon> polygon = CComplexPolygonSet::NewPolygon(owner, model);
    if (const auto* road = dynamic_cast<const CRoadPolygon*>(&model)) {
        if (auto* made = dynamic_cast<CRoadPolygon*>(polygon.get())) {
            made->tileX = road->tileX;
            made->tileZ = road->tileZ;
        }
    }
    return polygon;
}

std::unique_ptr<CComplexPolygonSet> CRoadPolygonSet::NewPolygonSet() const
{
    std::unique_ptr<CComplexPolygonSet> set(new (std::nothrow) CRoadPolygonSet);
    if (!set) VRK_RAISE("No memory CRoadPolygonSet::NewPolygonSet", gMsgOutOfMemory);
    return set;
}

// Erasing frees the polygons and shifts the indices of those behind them, so this must run before
// Draw hands out pointers and indices. LoadFile calls it straight after reading.
int32_t CRoadPolygonSet::DropUndrawablePolygons()
{
    const size_t before = polygonList.size();
    std::erase_if(polygonList, [](const std::unique_ptr<CComplexPolygon>& polygon) {
        return polygon->GetVertexCount() < 3 || polygon->GetVertexCount() > kMaxCorners;
    });
    return static_cast<int32_t>(before - polygonList.size());
}

// ---- manager ----

void COverlayManager::LoadFile(CRoadPolygonSetList& list, const std::string& name, int32_t type)
{
    // A missing or empty file is not an error: the half tile simply has no overlay of this type,
    // and nothing is reported.
    if (kegGetFileSize("roads", name.c_str()) < 1) return;
    std::unique_ptr<CRoadPolygonSet> set(new (std::nothrow) CRoadPolygonSet);
    if (!set) VRK_RAISE("No memory for new road polygon set", gMsgOutOfMemory);
    try {
        CKegFileStream stream("roads", name.c_str(), "rb", STag('none'), false, kBinaryStream);
        set->ReadObject(stream, true);
    } catch (const VRK_WinException& error) {
        char text[1200];
        std::snprintf(text, sizeof text, "roads\\%s not loaded: %s", name.c_str(), error.getMessage());
        reportOverlayError(text);
        // The half-read set is freed by its unique_ptr and the list stays unchanged, so one bad
        // file does not stop the other from loading.
        return;
    }
    // Set after reading, so the type that goes with the file extension wins over an 'over' item in
    // the file.
    set->overlayType = type;
    if (const int32_t dropped = set->DropUndrawablePolygons()) {
        char text[300];
        std::snprintf(text, sizeof text, "roads\\%s: %d polygons of more than 16 or fewer than 3 corners left out",
                      name.c_str(), dropped);
        reportOverlayError(text);
    }
    // From here the list holds the bare pointer, and FreeQuadrant deletes the set.
    list.add(set.release());
}

// The tile x, z picks the files and ax, az the slot: tile 12, 7 reads "012_007.rod" and
// "012_007.riv". The slot gets a list even when neither file exists. Each LoadFile call adds at
// most one set, hence the limit of 2 checked at the end.
void COverlayManager::LoadHalfTile(int32_t x, int32_t z, int32_t ax, int32_t az)
{
    VRK_ASSERT(setList[ax][az] == NULL);
    setList[ax][az] = new (std::nothrow) CRoadPolygonSetList;
    VRK_ASSERT(setList[ax][az] != NULL);
    char name[32];
    std::snprintf(name, sizeof name, "%03d_%03d.rod", x, z);
    LoadFile(*setList[ax][az], name, kOverlayRoads);
    std::snprintf(name, sizeof name, "%03d_%03d.riv", x, z);
    LoadFile(*setList[ax][az], name, kOverlayRivers);
    VRK_ASSERT(setList[ax][az]->count() <= 2);
}

void COverlayManager::MoveQuadrant(int32_t dx, int32_t dz, int32_t sx, int32_t sz)
{
    // Without this return a move onto itself would fail the assertion for an occupied slot, or
    // leave the slot null.
    if (dx == sx && dz == sz) return;
    VRK_ASSERT(setList[dx][dz] == NULL);
    setList[dx][dz] = setList[sx][sz];
    // The source gives up the list. If both slots kept the pointer, FreeQuadrant would delete the
    // list twice.
    setList[sx][sz] = nullptr;
}

void COverlayManager::FreeQuadrant(int32_t ax, int32_t az)
{
    // A reference to the slot itself, so setting it to null at the end empties the slot for the
    // next load or move. Calling this for an empty slot does nothing.
    CRoadPolygonSetList*& list = setList[ax][az];
    if (!list) return;
    while (list->count() > 0) delete list->removeAt(1);
    delete list;
    list = nullptr;
}

void COverlayManager::EnterItems() const
{
    for (int ax = 0; ax < 2; ++ax)
        for (int az = 0; az < 2; ++az) {
            // A slot is null before its first load and after it has been freed or moved away.
            if (!setList[ax][az]) continue;
            CRoadPolygonSetIter walk(*setList[ax][az]);
            while (CRoadPolygonSet* set = walk.next()) set->Draw();
        }
}

void COverlayManager::DeleteAll()
{
    for (int ax = 0; ax < 2; ++ax)
        for (int az = 0; az < 2; ++az) FreeQuadrant(ax, az);
}

void COverlayManager::AddArtFiles(StringList& files) { addArtFiles("rivertex.raw", files); }

void installOverlayManager()
{
    gGlobeHooks.overlayCreate = [] {
        // Creating again replaces the earlier manager; deleting null the first time has no effect.
        delete gOverlayManager;
        gOverlayManager = new COverlayManager;
    };
    gGlobeHooks.overlayDestroy = [] {
        delete gOverlayManager;
        gOverlayManager = nullptr;
    };
    gGlobeHooks.overlayFreeQuadrant = [](int i, int j) {
        if (gOverlayManager) gOverlayManager->FreeQuadrant(i, j);
    };
    gGlobeHooks.overlayMoveQuadrant = [](int fromI, int fromJ, int toI, int toJ) {
        // The hook names the source first, but MoveQuadrant takes the destination first, so the
        // pairs are swapped here.
        if (gOverlayManager) gOverlayManager->MoveQuadrant(toI, toJ, fromI, fromJ);
    };
    gGlobeHooks.overlayLoadQuadrant = [](int hx, int hz, int i, int j) {
        if (gOverlayManager) gOverlayManager->LoadHalfTile(hx, hz, i, j);
    };
    gGlobeHooks.overlayArtFiles = [](std::vector<std::string>& files) { files.push_back("rivertex.raw"); };
    gGlobeFrameHooks.overlayEnterItems = [] {
        if (gOverlayManager) gOverlayManager->EnterItems();
    };
}
