#pragma once
// What the panel faces of avionics units share: a fixed set of click areas
// named by tags, read from the panel file as nested objects, placed at the
// gauge's panel position, and searched in an order of the face's own.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cockpit/gauges/click_area.h"

class CGauge;
class CStream;
class StringList;

class CFaceAreas {
public:
    // Areas with the tags, in order.
    explicit CFaceAreas(std::initializer_list<uint32_t> tags);
    explicit CFaceAreas(const std::vector<uint32_t>& tags);

    // The area of the tag, or null.
    CClickArea* Find(STag tag);
    CClickArea& At(size_t index) { return mAreas[index]; }
    size_t Count() const { return mAreas.size(); }
    // The index of the area, or -1.
    int32_t IndexOf(const CClickArea* area) const;

    // Reads the nested area object that follows a tag of the set; false for
    // another tag.
    bool ReadArea(STag tag, CStream& stream);
    // Whether the panel file described the area. One it leaves out would
    // otherwise cover the gauge's corner point: it takes no hit.
    bool IsPresent(size_t index) const { return mPresent[index]; }
    // The area is present and contains the point.
    bool IsHit(size_t index, int32_t x, int32_t y) const { return mPresent[index] && mAreas[index].IsHit(x, y); }
    void SetOffset(int32_t x, int32_t y);
    // The first of the indices whose area contains the point, or null.
    CClickArea* FirstHit(std::initializer_list<int32_t> order, int32_t x, int32_t y);
    CClickArea* FirstHit(const std::vector<int32_t>& order, int32_t x, int32_t y);
    // The first of the indices that contains the point and has a help text
    // shows it alone through the gauge; false when none does.
    bool ShowHelp(CGauge& gauge, const std::vector<int32_t>& order, int32_t x, int32_t y);
    void CollectArtFiles(const std::vector<int32_t>& order, StringList& files);

    // The indices first..last (inclusive).
    static std::vector<int32_t> Range(int32_t first, int32_t last);

private:
    std::vector<CClickArea> mAreas;
    std::vector<bool> mPresent;
};

// Tags 'ca01' .. 'caNN'.
std::vector<uint32_t> numberedAreaTags(int32_t count);

class CRadio;
class CEventHandler;

// The radio a face shows: 'radi' gives its type tag and unit number.
struct SPanelRadio {
    STag type;
    int32_t unit = 1;
    // Reads 'radi'; false for another tag.
    bool ReadTag(STag tag, CStream& stream);
    // The radio of the vehicle that owns the panel, or null (no vehicle, no
    // such radio).
    CRadio* Find(CEventHandler* owner) const;
};

// The last press of a face, for double clicks: the area (null for a free
// part of the face) and the situation clock of the press in milliseconds.
class CPressMemory {
public:
    // Whether the area was the last one pressed within the double-click
    // time (a clock that went back or wrapped gives none); then remembers
    // the area and the time.
    bool Note(CClickArea* area);
    CClickArea* GetLastArea() const { return mLastArea; }

private:
    CClickArea* mLastArea = nullptr;
    int32_t mLastTime = 0;
};
