#pragma once
// The built-in key table: the seven default key sets with every function a
// key can trigger, its default key and its global binding cell.
//
// Each row of the table has one binding cell, a 32-bit word holding the
// function's current key combination (modifier word << 16 | key code; 0 while
// unbound). The rows, across all sets, are in the order of the cells; code
// that reacts to a function finds its cell by the function's ID.
#include <cstdint>

#include "foundation/streams/tag.h"

// Modifier bits of a key's modifier word (bits 4 to 7 are the input group).
inline constexpr int32_t kModControl = 0x1;
inline constexpr int32_t kModAlt = 0x2;
inline constexpr int32_t kModShift = 0x4;
inline constexpr int32_t kModMeta = 0x8;
inline constexpr int32_t kModifierBits = 0xF;
inline constexpr int32_t kInputGroupBits = 0xF0;
// A registered binding with this bit is never taken for a duplicate.
inline constexpr int32_t kModNoDuplicate = 0x100;

// Input groups.
inline constexpr int32_t kGroupFlight = 0x10;
inline constexpr int32_t kGroupSlew = 0x20;
inline constexpr int32_t kGroupFlightAndSlew = 0x30;
inline constexpr int32_t kGroupAlways = 0x70;

struct SDefaultKey {
    uint32_t id;
    const char* name;  // at most 31 characters
    uint8_t code;      // set-1 scan code, 0 unbound
    uint8_t modifiers; // kModControl ... kModMeta
    uint8_t group;     // input group
    bool userDefinable;
};

struct SDefaultKeySet {
    uint32_t id;
    const char* name;
    bool userCanModify;
    int first; // index of the set's first row in the key rows
    int count;
};

inline constexpr int kDefaultKeySetCount = 7;
inline constexpr int kDefaultKeyCount = 278;

extern const SDefaultKeySet gDefaultKeySets[kDefaultKeySetCount];
extern const SDefaultKey gDefaultKeys[kDefaultKeyCount];

// The binding cells, one per row of gDefaultKeys, in the same order.
extern int32_t gBindingCells[kDefaultKeyCount];

// The cell of a function, null when its ID is not in the table.
int32_t* bindingCell(STag id);
// The row of a cell, -1 when the pointer is not one of the cells.
int bindingCellIndex(const int32_t* cell);
// A binding value from a key code and a modifier word.
constexpr int32_t makeBindingValue(int32_t code, int32_t modifierWord)
{
    return static_cast<int32_t>((static_cast<uint32_t>(modifierWord) << 16) | (static_cast<uint32_t>(code) & 0xFFFFu));
}
