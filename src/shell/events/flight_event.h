#pragma once
// Flight events: take-off, landing, start, resume and end of a trip, reset of
// the airplane, messages for the pilot. An event carries a type, flags, a text
// and its details in order; the event owns its details.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One detail of an event.
struct CEventInfo {
    int32_t key = 0;  // four-character code naming the detail
    int32_t number = 0;
    std::string label;
    std::string value;
    std::vector<int32_t> values;  // extra integers
};

struct CEvent {
    // Flags.
    static constexpr int32_t kRecord = 1;     // record in the log book
    static constexpr int32_t kReset = 4;      // reset the target vehicle
    static constexpr int32_t kRecorded = 8;   // already recorded

    int32_t identifier = 0;  // -1 when read from a file
    int32_t displayTime = 0;  // time left to show it, 1/65536 s
    void* target = nullptr;  // the vehicle to reset, for a reset event
    uint8_t fromFile = 0;
    uint8_t pending = 0;  // in the manager's pending list
    int32_t flags = 0;
    int32_t type = 0;  // 'Ltof', 'Llnd', 'Lsrt', 'Lrst', 'Lstt' or a plain message
    std::string text;
    std::vector<std::unique_ptr<CEventInfo>> details;

    CEventInfo* AddInfo(std::unique_ptr<CEventInfo> info);
    const std::vector<std::unique_ptr<CEventInfo>>& GetInfoIterator() const { return details; }
    // First detail with that key, or null.
    CEventInfo* FindInfo(int32_t key) const;
    void ClearInfos() { details.clear(); }
};
