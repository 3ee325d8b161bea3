#pragma once
// Drawable elements of the UI library. A CUIGraphicObject is placed by its
// coordinate system, which may wrap around (a map of the whole world): an
// object crossing the wrap rectangle's edge is drawn and hit-tested again
// one wrap width (or height) away. CUIGOSet keeps a list of objects that it
// draws first to last and hit-tests last to first (the topmost first).
#include <cstdint>
#include <vector>

#include "shell/ui/ui_geometry.h"


class CUISurface;
class CUIGraphicObject;

class CUICoordinateSystem {
public:
    virtual ~CUICoordinateSystem() = default;
    // The object's rectangle on the target and the wrap rectangle; false
    // when the object has no place there.
    virtual bool GetBounds(CUISurface* target, CUIGraphicObject* object, SUIRect& bounds, SUIRect& wrap) = 0;
    virtual bool WrapsHorizontally() { return false; }
    virtual bool WrapsVertically() { return false; }
};

class CUIGraphicObject {
public:
    explicit CUIGraphicObject(CUICoordinateSystem* system = nullptr) : mSystem(system) {}
    virtual ~CUIGraphicObject() = default;

    virtual void DrawAt(CUISurface* /*target*/, const SUIRect& /*rect*/) {}
    // Draws at the bounds and at every wrapped copy.
    virtual void Draw(CUISurface* target);
    // 0 miss, 1 hit, 2 a hit that wins over others; the base answers 2.
    virtual int HitTestAt(CUISurface* target, const SUIRect& rect, const SUIPoint& point);
    // The first non-zero answer of the bounds and the wrapped copies that
    // hold the point.
    virtual int HitTest(CUISurface* target, const SUIPoint& point);
    virtual void Transform(CUISurface* /*target*/, SUIRect& /*rect*/, SUIRect& /*wrap*/) {}

    bool IsVisible() const { return mVisible != 0; }
    void SetVisible(bool visible) { mVisible = visible ? 1 : 0; }
    CUICoordinateSystem* GetCoordinateSystem() const { return mSystem; }
    void SetCoordinateSystem(CUICoordinateSystem* system) { mSystem = system; }

private:
    // The rectangles to use, the bounds first; none when there is no place.
    std::vector<SUIRect> Placements(CUISurface* target);

    uint8_t mVisible = 1;
    CUICoordinateSystem* mSystem;
};

using CUIGraphicObjectList = std::vector<CUIGraphicObject*>;

class CUIGOSet {
public:
    // With ownsObjects set the set deletes its objects when it goes.
    explicit CUIGOSet(bool ownsObjects) : mOwnsObjects(ownsObjects) {}
    virtual ~CUIGOSet();
    CUIGOSet(const CUIGOSet&) = delete;
    CUIGOSet& operator=(const CUIGOSet&) = delete;

    virtual void Add(CUIGraphicObject* object);
    virtual bool Remove(CUIGraphicObject* object, bool deleteIt);
    virtual void RemoveAll(bool deleteThem);
    virtual CUIGraphicObject* GetAt(int32_t index);
    virtual int32_t Count();
    virtual void DrawAll(CUISurface* target);
    // 2 with the topmost object answering 2; else 1 with the topmost
    // answering 1; else 0.
    virtual int HitTestAll(CUISurface* target, const SUIPoint& point, CUIGraphicObject** hit);
    virtual int HitTestAllSimple(CUISurface* target, const SUIPoint& point);

private:
    bool mOwnsObjects;
    CUIGraphicObjectList mObjects;
};
