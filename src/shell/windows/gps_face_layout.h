#pragma once
// The face of the KLN 89 panel GPS as its floating window shows it: the
// picture's size, the place of the receiver's display and the keys with the
// button codes they press. The window and the sample data's pictures of
// the face share it, so that every key lies where the picture shows it.
#include <cstdint>

namespace gps_face {

// The face with a dark display and with a lit one, in the art folder.
inline constexpr const char* kOffPicture = "gps_off.pbm";
inline constexpr const char* kOnPicture = "gps_on.pbm";
inline constexpr int32_t kWidth = 525;
inline constexpr int32_t kHeight = 163;
inline constexpr int32_t kDisplayX = 102;
inline constexpr int32_t kDisplayY = 24;
inline constexpr int32_t kDisplayWidth = 322;
inline constexpr int32_t kDisplayHeight = 78;

// A key's rectangle (inclusive), the code it presses and its label. The
// knob comes first: it presses 1 with the left button and 0 with the right.
struct SKey {
    int32_t left, top, right, bottom;
    int32_t code;
    const char* label;
};
inline constexpr int kKeyCount = 21;
inline constexpr int kKnob = 0;
inline constexpr SKey kKeys[kKeyCount] = {
    { 443, 76, 505, 153, 1, "" },  // the knob
    { 52, 96, 89, 153, 10, "PWR" },
    { 106, 130, 145, 153, 2, "MSG" },
    { 152, 130, 189, 153, 3, "" },  // no function
    { 197, 130, 234, 153, 4, "ALT" },
    { 241, 130, 279, 153, 5, "NRST" },
    { 285, 130, 323, 153, 6, "D>" },
    { 330, 130, 368, 153, 7, "CLR" },
    { 376, 130, 414, 153, 8, "ENT" },
    { 452, 37, 492, 60, 9, "CRSR" },
    { 107, 108, 135, 125, 15, "APT" },
    { 135, 108, 163, 125, 16, "VOR" },
    { 163, 108, 191, 125, 17, "NDB" },
    { 191, 108, 219, 125, 18, "INT" },
    { 219, 108, 247, 125, 19, "USR" },
    { 247, 108, 275, 125, 20, "ACT" },
    { 275, 108, 303, 125, 21, "NAV" },
    { 303, 108, 331, 125, 22, "FPL" },
    { 331, 108, 359, 125, 23, "CAL" },
    { 359, 108, 387, 125, 24, "SET" },
    { 387, 108, 415, 125, 25, "OTH" },
};

}  // namespace gps_face
