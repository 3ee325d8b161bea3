// The designator of a runway end: its letter, then one or two number
// figures, painted after the threshold stripes.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "render/pipeline/matrix_stack.h"
#include "scenery/airports/runway.h"
#include "scenery/airports/runway_draw.h"

// Width and length are written before the character is checked, so they hold 20 and 60 even when
// false is returned; tag stays unset then. A 1 standing alone takes "oneb" at the full 20 ft,
// while a 1 beside another figure keeps "one_" and is 7 ft wide.
bool runwayFigure(char c, bool singleOne, const char*& tag, double& width, double& length)
{
    static const char* const kDigits[10] = {"zero", "one_", "two_", "thre", "four",
                                            "five", "six_", "seve", "eigh", "nine"};
    width = 20;
    length = 60;
    if (c >= '0' && c <= '9') {
        tag = kDigits[c - '0'];
        if (c == '1' && singleOne) tag = "oneb";
        if (c == '1' && !singleOne) width = 7;
        if (c == '6') length = 63;
        if (c == '7') width = 23;
        return true;
    }
    switch (c) {
    case 'L': case 'l': tag = "left"; return true;
    case 'R': case 'r': tag = "righ"; return true;
    case 'C': case 'c': tag = "cntr"; return true;
    default: return false;
    }
}

void CRunway::DrawDesignator(CRunwayEndData& end)
{
    // The 4000 ft limit applies just to the surface types in the mask; the 50 ft width limit
    // applies to every surface.
    if (((surfaceType & (4 | 8 | 16 | 64 | 256 | 512 | 1024 | 2048)) && length < 4000) || width < 50) return;
    char text[5] = {};
    // At most the first four characters are painted.
    std::string_view(end.identifier.getText()).copy(text, 4);
    // One leading zero is skipped, so "09L" is painted as "9L".
    char* t = text[0] == '0' ? text + 1 : text;
    markingCursor += 20;
    double z = markingCursor;
    const double c = width / 2.0;
    const double dz = z - gModelEye.z / 256.0, ex = gModelEye.x / 256.0 - c;
    // The fade drops with the square of the ground distance from the eye: 65535 at the eye, 49151
    // at 6076 ft, 0 at 12152 ft and negative beyond, which the test against 1024 turns into
    // nothing drawn. The cursor still moves then, so later markings keep their places.
    int32_t fade = static_cast<int32_t>(65535.0 - (ex * ex + dz * dz) / (12152.0 * 12152.0) * 65535.0);
    // The product can pass 32 bits (65535 * 65535), hence the 64-bit step.
    fade = static_cast<int32_t>(int64_t {fade} * (65535 - FogInFrame(z)) / 65536);
    const bool visible = fade > 1024;
    auto figure = [&](const char* tag, double x, double at) {
        if (visible && gRunwayDrawFigure) gRunwayDrawFigure(tag, x, at, fade);
    };
    size_t n = std::strlen(t);
    if (n > 0) {
        const char last = t[n - 1];
        const char* tag;
        double w, l;
        // The letter lies nearest the threshold, so it is painted first. Both z and the cursor
        // then move by 60 + 20 ft, and the letter is cut off to leave the number alone.
        if ((last == 'L' || last == 'R' || last == 'C') && runwayFigure(last, false, tag, w, l)) {
            figure(tag, c - w / 2, z);
            z += l + 20;
            markingCursor += static_cast<float>(l + 20);
            t[--n] = 0;
        }
    }
    if (char* s = std::strchr(t, 'S')) *s = 0;
    n = std::strlen(t);
    const char* tags[2] = {};
    double widths[2] = {}, lengths[2] = {};
    bool good = n == 1 || n == 2;
    for (size_t i = 0; good && i < n; ++i) good = runwayFigure(t[i], n == 1, tags[i], widths[i], lengths[i]);
    if (!good) {
        // Bad database text: no figures, the cursor moves as for one figure.
        const int which = &end == &GetReciprocalEnd() ? 1 : 0;
        // The flag is kept per end, so repeated draws log a bad end once.
        if (!designatorLogged[which]) {
            designatorLogged[which] = true;
            char line[160];
            std::snprintf(line, sizeof line, "Runway %s end \"%s\": %s; no designator drawn", runwayKey.getText(),
                          end.identifier.getText(), n == 1 || n == 2 ? "Unknown runway char" : "DrawID: Bad string length");
            runwayLog(line);
        }
        markingCursor += 60 + 40;
        return;
    }
    double designatorLength = lengths[0];
    if (n == 1) {
        figure(tags[0], c - widths[0] / 2, z);
    } else {
        // The pair is centred with twice the gap between its figures. For "27" the total is 15 +
        // 20 + 23 = 58 ft: the 2 starts at c - 29 and ends at c - 9, the 7 starts at c + 6.
        const double gap = (t[0] == '1' && t[1] == '1') ? 13.5 : 7.5;
        const double total = 2 * gap + widths[0] + widths[1];
        figure(tags[0], c - total / 2, z);
        figure(tags[1], c + total / 2 - widths[1], z);
        designatorLength = std::max(lengths[0], lengths[1]);
    }
    markingCursor += static_cast<float>(designatorLength + 40);
}
