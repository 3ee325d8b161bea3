#pragma once
// The three cursors of the situation's view (the service kCursors): the
// arrow over windows, the cross over the 3-D view and the range cursor while
// the range finder is on.
class CMouseCursor;

struct SSituationCursors {
    CMouseCursor* arrow = nullptr;
    CMouseCursor* cross = nullptr;
    CMouseCursor* range = nullptr;
};

inline constexpr const char* kArrowCursorFile = "mparrow.csr";
inline constexpr const char* kCrossCursorFile = "mpcross.csr";
inline constexpr const char* kRangeCursorFile = "mprange.csr";
