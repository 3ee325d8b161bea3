#include "avionics/radio/radio_transmission.h"

std::string CRadioTransmission::GetTextFrom(int32_t position) const
{
    if (position < 0 || position >= GetTextLength()) return std::string();
    return text.substr(static_cast<size_t>(position));
}

bool CRadioTransmissionQueue::Push(const CRadioTransmission& transmission)
{
    // One slot stays free, so that a full ring and an empty one differ.
    const int32_t next = (writeIndex + 1) % kCapacity;
    if (next == readIndex) return false;
    ring[static_cast<size_t>(writeIndex)] = transmission;
    writeIndex = next;
    return true;
}

CRadioTransmission* CRadioTransmissionQueue::Front()
{
    return IsEmpty() ? nullptr : &ring[static_cast<size_t>(readIndex)];
}

void CRadioTransmissionQueue::Pop()
{
    if (IsEmpty()) return;
    ring[static_cast<size_t>(readIndex)] = CRadioTransmission();
    readIndex = (readIndex + 1) % kCapacity;
}

void CRadioTransmissionQueue::Clear()
{
    for (CRadioTransmission& transmission : ring) transmission = CRadioTransmission();
    writeIndex = 0;
    readIndex = 0;
}
