/*
 * Sizes a help box from its line widths, tries it below the gauge and falls back to a place above
 * when it would cover the pointer. Each try caps the distance from the pointer, then lets Keep
 * push the box into the clip window.
 */
#include "cockpit/gauges/help_box.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct SPlacement {
    const SHelpBoxInput& in;
    int32_t boxHeight;
    SHelpBox box;

    bool Contains(int32_t px, int32_t py) const
    {
        return px >= box.left && px <= box.right && py >= box.top && py <= box.bottom;
    }

    // Inside the clip window sideways and at the top; a box that would run
    // off the bottom goes above the gauge.
    void Keep()
    {
        if (box.left < in.clip.left) {
            const int32_t shift = in.clip.left - box.left;
            box.left += shift;
            box.right += shift;
        }
        if (box.right > in.clip.right) {
            const int32_t shift = box.right - in.clip.right;
            box.left -= shift;
            box.right -= shift;
        }
        if (box.top < in.clip.top) {
            const int32_t shift = in.clip.top - box.top;
            box.top += shift;
            box.bottom += shift;
        }
        // Tested last, on a box already shifted by the top rule; the move above the gauge may
        // itself cross the top edge.
        if (box.bottom > in.clip.bottom) {
            box.bottom = in.y - 10;
            box.top = box.bottom - boxHeight;
        }
    }
};

} // namespace

SHelpBox placeHelpBox(const SHelpBoxInput& in)
{
    const int32_t row = in.lineHeight + 2;
    int32_t boxWidth = std::max(in.lineWidths[0], 0) + 6;
    int32_t boxHeight = row;
    for (int i = 1; i < 4; ++i) {
        if (in.lineWidths[i] < 0) continue;
        boxWidth = std::max(boxWidth, in.lineWidths[i] + 6);
        boxHeight += row;
    }
    // With x 40 and width 100 the centre is 90; a 54 pixel line makes a box 60 wide, from 60 to
    // 120.
    const int32_t centreX = in.centreX < 0 ? (in.width + 2 * in.x) / 2 : in.centreX;
    const int32_t left = centreX - boxWidth / 2;
    const int32_t right = centreX + boxWidth / 2;

    SPlacement p{ in, boxHeight, {} };
    p.box.rowHeight = row;
    p.box.left = left;
    p.box.right = right;
    p.box.top = in.y + in.height + 10;
    // On a tall gauge the box follows the pointer: a top of 510 with the pointer at 150 becomes
    // 250.
    if (std::abs(p.box.top - in.mouseY) > 100) p.box.top = in.mouseY + 100;
    p.box.bottom = p.box.top + boxHeight;
    p.Keep();
    if (p.Contains(in.mouseX, in.mouseY) || p.Contains(in.mouseX + 16, in.mouseY + 16)) {
        // Starts again from the unshifted sides, as Keep may have moved them.
        p.box.left = left;
        p.box.right = right;
        p.box.top = in.y - boxHeight - 10;
        if (std::abs(p.box.top - in.mouseY) > 200) p.box.top = in.mouseY - 200;
        p.box.bottom = p.box.top + boxHeight;
        p.Keep();
    }
    // Pulls down a box that the bottom rule sent past the top edge.
    p.Keep();
    return p.box;
}
