/*
 * Appends and finds an event's details; returned pointers survive list growth, since details are
 * heap-allocated.
 */
#include "shell/events/flight_event.h"

CEventInfo* CEvent::AddInfo(std::unique_ptr<CEventInfo> info)
{
    details.push_back(std::move(info));
    return details.back().get();
}

CEventInfo* CEvent::FindInfo(int32_t key) const
{
    for (const auto& info : details)
        if (info->key == key) return info.get();
    return nullptr;
}
