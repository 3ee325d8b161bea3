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
};

// Tags 'ca01' .. 'caNN'.
std::vector<uint32_t> numberedAreaTags(int32_t count);
