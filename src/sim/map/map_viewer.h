#pragma once
// CMapViewer: the moving map. It reads every chart of the MAPS folder once,
// draws the most detailed chart that holds the viewed object into a window
// rectangle with the airplanes' icons, follows the user's airplane or
// scrolls by keys, measures distances and, on a click, opens the information
// of the nearest airport or navaid. The situation owns it; the map window
// forwards drawing, mouse and size calls to it.
//
// Mouse points are screen pixels; chart pixels are the window point plus the
// scroll offset.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objects/event_message.h"
#include "foundation/streams/streamable_object.h"
#include "render/images/packed_bitmap_set.h"
#include "shell/controls/control_manager.h"
#include "sim/map/map_file.h"

// Frame time (1/65536 s) the notice that the map is not for navigation still
// shows; one countdown for every viewer, from the program's start.
extern int32_t gMapNoticeTimeLeft;
inline constexpr int32_t kMapNoticeTime = 3 * 65536;

// The airplane symbol sets of the maps, by heading: the user's airplane,
// the user's airplane while the camera follows it, any other airplane and
// another airplane the camera follows.
inline constexpr const char* kIconFiles[4] = {"mapicon.pbg", "mapiconx.pbg", "mapsmall.pbg", "mapsmalx.pbg"};

class CWorldObject;
// The heading of a model object's orientation, radians in [0, 2 pi) (0 for
// any other object): a heading of a full turn is the first frame of a
// symbol set, not one past the last.
double headingOf(const CWorldObject* object);

// What a click picks: within 3 NM, the airport unless the navaid is more than
// 1 NM nearer.
enum class EMapPick { kNothing, kAirport, kNavaid };
EMapPick ChooseMapPick(bool hasAirport, double airportDistance, bool hasNavaid, double navaidDistance);

class CMapViewer : public CStreamableObject, public CEventHandler {
public:
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the window, inclusive
    std::vector<std::unique_ptr<CMapFile>> maps;
    int32_t scrollX = 0, scrollY = 0;  // chart pixel at the window's top-left
    int32_t measuring = 0;
    int32_t measureX0 = 0, measureY0 = 0, measureX1 = 0, measureY1 = 0;
    int32_t controlsEnabled = 0;
    int32_t follow = 1;
    CMapFile* current = nullptr;
    // mapicon, mapiconx, mapsmall, mapsmalx: the user's airplane and the
    // others, each plain and as the camera's object.
    CPackedBitmapSet icons[4];
    CControlManager controls;

    // Reads the charts (a chart that cannot be used is reported and left
    // out) and the icon sets (a missing set throws).
    CMapViewer();
    ~CMapViewer() override;
    // The scroll keys' bindings, dropped while the situation loads a key set.
    void BindKeys();
    void UnbindKeys();
    CMapViewer(const CMapViewer&) = delete;
    CMapViewer& operator=(const CMapViewer&) = delete;

    // 1 when a chart was drawn, 0 when none holds the position.
    virtual int Draw(const SPosition& position);
    virtual void SetWindow(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void ChooseMap(const SPosition& position);
    virtual void BeginMeasure(int32_t x, int32_t y);
    virtual void UpdateMeasure(int32_t x, int32_t y);
    virtual void EndMeasure() { measuring = 0; }
    virtual void Click(int32_t x, int32_t y);
    virtual void EnableControls(int32_t flag);
    virtual void SetFollow(int32_t flag) { follow = flag; }
    virtual int32_t IsFollowing() const { return follow; }
    virtual void GetScroll(int32_t& x, int32_t& y) const;
    virtual void SetScroll(int32_t x, int32_t y);
    virtual int32_t GetScale() const { return 100; }
    virtual int32_t HasMap() const { return current != nullptr; }

    // The measured distance as shown: nautical miles with one decimal.
    std::string MeasureText() const;

    int ScrollLeft(CKey* key, int32_t value);
    int ScrollRight(CKey* key, int32_t value);
    int ScrollUp(CKey* key, int32_t value);
    int ScrollDown(CKey* key, int32_t value);

private:
    void Scroll(CKey* key, uint32_t function, int32_t dx, int32_t dy);
    void ClampScroll();
    void DrawNotice() const;
    void DrawMeasure() const;
    void DrawAirplanes() const;
};
