#pragma once
// CWorldCoastlineMap: the world map with the coastlines of a shoreline file
// (folder "coast", "gshhs_c.b" at construction) drawn as segments. The
// ground-type editor and the weather map draw on it.
#include <cstddef>
#include <vector>

#include "editor/map/map_console.h"

// One coastline segment; the positions' altitudes are 0.
struct CLatLonLine {
    SPosition p1, p2;
};

// The map's segments, owned. Held in one vector: a shoreline file has far
// more segments than the engine's 16-bit lists can number.
class CLatLonLineList {
public:
    void Add(const CLatLonLine& line) { lines_.push_back(line); }
    void DeleteAll() { lines_.clear(); }
    size_t Count() const { return lines_.size(); }
    bool IsEmpty() const { return lines_.empty(); }

private:
    friend class CLatLonLineIter;
    std::vector<CLatLonLine> lines_;
};

// Walks a list first to last: Next gives each line, then null.
class CLatLonLineIter {
public:
    explicit CLatLonLineIter(const CLatLonLineList& list) : list_(list) { }
    const CLatLonLine* Next() { return next_ < list_.lines_.size() ? &list_.lines_[next_++] : nullptr; }
    void Reset() { next_ = 0; }

private:
    const CLatLonLineList& list_;
    size_t next_ = 0;
};

class CWorldCoastlineMap : public CMap {
public:
    // Reads "gshhs_c.b"; a missing file throws. A file cut short is
    // reported on the error stream and its whole polygons are kept.
    CWorldCoastlineMap();
    ~CWorldCoastlineMap() override;

    void ProcessInput() override { CMap::ProcessInput(); }
    void DrawStatus() override { CMap::DrawStatus(); }
    // "load coastline <name>" reloads the lines and shows the world.
    void ExecuteCommand(const VRKStr& line) override;
    void Draw() override;
    // Frees the lines and reads the file's polygons as closed rings of
    // segments. A file cut short throws after the whole polygons are kept.
    void LoadFile(const char* name) override;
    void FreeLines() { lines.DeleteAll(); }

    CLatLonLineList lines;
};
