/*
 * Works out where an object appears on a surface, copies across a wrapping edge included, and uses
 * that one list for drawing and hit testing, so both agree. The set holds raw pointers in drawing
 * order. Its destructor deletes them only if it was built as owner, while Remove and RemoveAll go
 * by their argument.
 */
#include "shell/ui/ui_graphic_object.h"

#include <algorithm>

std::vector<SUIRect> CUIGraphicObject::Placements(CUISurface* target)
{
    std::vector<SUIRect> rects;
    if (!mVisible || !mSystem) return rects;
    SUIRect rect;
    SUIRect wrap;
    if (!mSystem->GetBounds(target, this, rect, wrap)) return rects;
    // Transform may change both rectangles, so it has to run before the edge tests below.
    Transform(target, rect, wrap);
    rects.push_back(rect);

    int32_t dx = 0;
    int32_t dy = 0;
    if (mSystem->WrapsHorizontally()) {
        // With a wrap from 0 to 1000, a rectangle from 950 to 1050 gets dx -1000 and a copy from
        // -50 to 50.
        if (rect.right > wrap.right)
            dx = -wrap.width();
        else if (rect.left < wrap.left)
            dx = wrap.width();
    }
    if (mSystem->WrapsVertically()) {
        if (rect.bottom > wrap.bottom)
            dy = -wrap.height();
        else if (rect.top < wrap.top)
            dy = wrap.height();
    }
    if (dx != 0) rects.push_back(rect.shifted(dx, 0));
    if (dy != 0) rects.push_back(rect.shifted(0, dy));
    // An object over a corner also shows at the opposite corner, which makes four rectangles in
    // all.
    if (dx != 0 && dy != 0) rects.push_back(rect.shifted(dx, dy));
    return rects;
}

void CUIGraphicObject::Draw(CUISurface* target)
{
    for (const SUIRect& rect : Placements(target)) DrawAt(target, rect);
}

int CUIGraphicObject::HitTestAt(CUISurface*, const SUIRect&, const SUIPoint&)
{
    return 2;
}

int CUIGraphicObject::HitTest(CUISurface* target, const SUIPoint& point)
{
    for (const SUIRect& rect : Placements(target)) {
        if (!rect.contains(point.x, point.y)) continue;
        if (int answer = HitTestAt(target, rect, point)) return answer;
    }
    return 0;
}

CUIGOSet::~CUIGOSet() { RemoveAll(mOwnsObjects); }

void CUIGOSet::Add(CUIGraphicObject* object) { mObjects.push_back(object); }

bool CUIGOSet::Remove(CUIGraphicObject* object, bool deleteIt)
{
    auto at = std::find(mObjects.begin(), mObjects.end(), object);
    if (at == mObjects.end()) return false;
    mObjects.erase(at);
    if (deleteIt) delete object;
    return true;
}

void CUIGOSet::RemoveAll(bool deleteThem)
{
    CUIGraphicObjectList objects;
    // Emptying the set before the deletes means a destructor that calls back into it finds no
    // half-deleted list.
    objects.swap(mObjects);
    if (!deleteThem) return;
    for (CUIGraphicObject* object : objects) delete object;
}

CUIGraphicObject* CUIGOSet::GetAt(int32_t index)
{
    if (index < 0 || index >= Count()) return nullptr;
    return mObjects[static_cast<size_t>(index)];
}

int32_t CUIGOSet::Count() { return static_cast<int32_t>(mObjects.size()); }

void CUIGOSet::DrawAll(CUISurface* target)
{
    for (CUIGraphicObject* object : mObjects) object->Draw(target);
}

int CUIGOSet::HitTestAll(CUISurface* target, const SUIPoint& point, CUIGraphicObject** hit)
{
    CUIGraphicObject* firstOne = nullptr;
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it) {
        const int answer = (*it)->HitTest(target, point);
        if (answer == 2) {
            if (hit) *hit = *it;
            return 2;
        }
        // A 1 is only remembered and the search goes on, so a lower object answering 2 beats a
        // higher one answering 1.
        if (answer == 1 && !firstOne) firstOne = *it;
    }
    if (hit) *hit = firstOne;
    return firstOne ? 1 : 0;
}

int CUIGOSet::HitTestAllSimple(CUISurface* target, const SUIPoint& point)
{
    return HitTestAll(target, point, nullptr);
}
