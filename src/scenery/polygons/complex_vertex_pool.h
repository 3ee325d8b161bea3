#pragma once
// The vertex pool of a polygon set: it owns its vertices, hands them in and
// out as unique_ptr, and keeps them in order as plain pointers, so that an
// insertion in sorted place moves machine words (pools of shorelines hold
// millions of vertices).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "scenery/polygons/complex_polygon.h"

class CComplexVertexPool {
public:
    CComplexVertexPool() = default;
    ~CComplexVertexPool() { clear(); }
    CComplexVertexPool(const CComplexVertexPool&) = delete;
    CComplexVertexPool& operator=(const CComplexVertexPool&) = delete;

    size_t size() const { return mItems.size(); }
    bool empty() const { return mItems.empty(); }
    SComplexVertex* operator[](size_t position) const { return mItems[position]; }
    SComplexVertex* front() const { return mItems.front(); }
    SComplexVertex* const* begin() const { return mItems.data(); }
    SComplexVertex* const* end() const { return mItems.data() + mItems.size(); }
    void reserve(size_t count) { mItems.reserve(count); }

    // Takes the vertex in at the position (the end at most); returns it.
    SComplexVertex* insert(size_t position, std::unique_ptr<SComplexVertex> vertex)
    {
        // Room first, so nothing can throw between the release and the insert.
        if (mItems.size() == mItems.capacity()) mItems.reserve(std::max<size_t>(16, 2 * mItems.capacity()));
        SComplexVertex* raw = vertex.release();
        mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(std::min(position, mItems.size())), raw);
        return raw;
    }
    // Hands the vertex at the position out of the pool.
    std::unique_ptr<SComplexVertex> take(size_t position)
    {
        std::unique_ptr<SComplexVertex> vertex(mItems[position]);
        mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(position));
        return vertex;
    }
    // Destroys and removes the vertices the predicate picks; the order of the
    // others stays.
    template <typename Predicate>
    void eraseIf(Predicate pick)
    {
        auto kept = std::stable_partition(mItems.begin(), mItems.end(),
                                          [&pick](const SComplexVertex* v) { return !pick(*v); });
        for (auto it = kept; it != mItems.end(); ++it) delete *it;
        mItems.erase(kept, mItems.end());
    }
    void swap(size_t a, size_t b) { std::swap(mItems[a], mItems[b]); }
    // The two pools trade their vertices.
    void swap(CComplexVertexPool& other) noexcept { mItems.swap(other.mItems); }
    void clear()
    {
        for (SComplexVertex* v : mItems) delete v;
        mItems.clear();
    }

private:
    std::vector<SComplexVertex*> mItems;
};
