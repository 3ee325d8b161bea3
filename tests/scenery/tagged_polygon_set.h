#pragma once
// A polygon set of a derived class, as the ground-type and taxiway sets are:
// its factories make its own polygon class and sets of its own kind, so a
// test can see that clipping output keeps the output set's class. Its
// tolerance is tiny, so that pieces keep their exact corners.
#include <memory>

#include "render/video/frame_bridge.h"
#include "scenery/polygons/complex_polygon_set.h"

class CTaggedPolygon : public CComplexPolygon {
public:
    using CComplexPolygon::CComplexPolygon;
    std::unique_ptr<CComplexPolygon> Clone() const override
    {
        auto copy = std::make_unique<CTaggedPolygon>(GetPolygonSet());
        copy->Copy(*this);
        return copy;
    }
};

class CTaggedPolygonSet : public CComplexPolygonSet {
public:
    CTaggedPolygonSet() { SetTolerance(1e-9); }
    using CComplexPolygonSet::NewPolygon;
    std::unique_ptr<CComplexPolygon> NewPolygon(CComplexPolygonSet* owner) const override
    {
        return std::make_unique<CTaggedPolygon>(owner);
    }
    std::unique_ptr<CComplexPolygonSet> NewPolygonSet() const override { return std::make_unique<CTaggedPolygonSet>(); }
};

// A plain set of the same tolerance, for sources.
class CPlainPolygonSet : public CComplexPolygonSet {
public:
    CPlainPolygonSet() { SetTolerance(1e-9); }
};

// Every polygon of the set is of the derived class and has the record index.
inline ::testing::AssertionResult allTagged(const CComplexPolygonSet& set, int32_t recordIndex)
{
    for (int32_t i = 0; i < set.GetPolygonCount(); ++i) {
        const CComplexPolygon* polygon = set.GetPolygon(i);
        if (!dynamic_cast<const CTaggedPolygon*>(polygon))
            return ::testing::AssertionFailure() << "polygon " << i << " is not of the set's class";
        if (polygon->GetRecordIndex() != recordIndex)
            return ::testing::AssertionFailure() << "polygon " << i << " has record " << polygon->GetRecordIndex();
    }
    return ::testing::AssertionSuccess();
}

// Set-level rectangle clipping draws its result in the 3-D view; no frame is
// mapped here, so the screen lines go nowhere.
class ScreenLinesIgnored {
public:
    ScreenLinesIgnored() { gScreenPrimitives.line = [](int32_t, int32_t, int32_t, int32_t) {}; }
    ~ScreenLinesIgnored() { gScreenPrimitives.line = previous_; }
    ScreenLinesIgnored(const ScreenLinesIgnored&) = delete;
    ScreenLinesIgnored& operator=(const ScreenLinesIgnored&) = delete;

private:
    void (*previous_)(int32_t, int32_t, int32_t, int32_t) = gScreenPrimitives.line;
};
