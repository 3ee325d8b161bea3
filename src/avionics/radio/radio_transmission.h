#pragma once
// What a radio hears on its frequency: one transmission (the controller's or
// another pilot's words as wave files and as text), and the ring of eight
// that a radio keeps of them while it plays one after the other.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CRadioTransmission {
public:
    CRadioTransmission() = default;
    CRadioTransmission(const CRadioTransmission&) = default;
    CRadioTransmission& operator=(const CRadioTransmission&) = default;

    // The text from a position on (the scrolling window shows what is left);
    // empty past the end.
    std::string GetTextFrom(int32_t position) const;
    int32_t GetTextLength() const { return static_cast<int32_t>(text.size()); }

    float frequency = 0.0f;               // MHz
    std::vector<std::string> waveFiles;   // played one after the other
    std::string text;
    float duration = 0.0f;                // seconds
    float elapsed = 0.0f;                 // seconds played
};

class CRadioTransmissionQueue {
public:
    static constexpr int32_t kCapacity = 8;

    // Appends a copy; false, and nothing kept, when the ring is full (the
    // transmissions already heard are not overwritten).
    bool Push(const CRadioTransmission& transmission);
    // The oldest transmission, null when the ring is empty.
    CRadioTransmission* Front();
    void Pop();
    bool IsEmpty() const { return readIndex == writeIndex; }
    int32_t GetCount() const { return (writeIndex - readIndex + kCapacity) % kCapacity; }
    // Both indexes back to 0: everything heard is dropped.
    void Clear();

    int32_t GetWriteIndex() const { return writeIndex; }
    int32_t GetReadIndex() const { return readIndex; }

private:
    std::array<CRadioTransmission, kCapacity> ring;
    int32_t writeIndex = 0;
    int32_t readIndex = 0;
};
