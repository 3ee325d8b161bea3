#pragma once
// What is said on a radio frequency: one transmission (a controller's or a
// pilot's words as phrase items, as text and as wave files), and the ring of
// eight that radios, ATC subscriptions and the radio text window keep of
// them. Transmissions move by value; nothing keeps a pointer to a queued one.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"

// One phrase of a transmission: its number in the phrase grammar, the phrase
// a pilot says to read it back (-1: none needed) and what it means to the
// receiving logic ('rogr', 'rdbk', 'cpy?' ...).
struct SPhraseItem {
    int32_t phraseId = 0;
    int32_t readbackPhraseId = 0;
    STag tag;
};

class CRadioTransmission : public CStreamableObject {
public:
    static constexpr int32_t kMaxPhrases = 20;
    // The text scrolls at this many pixels a second, so a message without
    // waves lasts as long as its text takes to scroll its own width.
    static constexpr float kTextPixelsPerSecond = 70.0f;

    CRadioTransmission() = default;
    CRadioTransmission(const CRadioTransmission&) = default;
    CRadioTransmission& operator=(const CRadioTransmission&) = default;
    ~CRadioTransmission() override;

    // A heap copy; raises "No memory for radio transmission clone".
    CRadioTransmission* Clone() const;
    // Seconds: the waves' length when that is a number other than 0, else
    // the text's width in the small font / 70 (0 without the font). Raises
    // the wave errors ("Can't open radio transmission wav file %s", "Invalid
    // radio transmission wav file %s", "All radio transmission wavs don't
    // have same format!").
    float GetDuration() const;
    // Whether one of the phrases in use (at most 20) asks for a read-back.
    bool NeedsReadback() const;

    // 'pilt', 'freq', 'llps', 'sndr', 'atID', 'text', 'wave', 'dura',
    // 'timr', 'dist', then, for a message with phrases, the phrase items
    // ('phrs') and the read-back strings ('rbtx', 'rbwv'). The sender's name
    // and the listener numbers are not streamed: a restored conversation
    // addresses its messages afresh.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // The text from a position on (the scrolling window shows what is left);
    // empty past the end.
    std::string GetTextFrom(int32_t position) const;
    int32_t GetTextLength() const { return static_cast<int32_t>(text.size()); }
    // The 'phrs' item: a count, then each item's phrase, read-back phrase
    // and tag.
    void ReadPhrases(CStream& stream);

    int32_t pilotWasSender = 0;
    float frequency = 0.0f;  // MHz
    SPosition llPos;         // where it is sent from
    // The identity of the queue in which the sender takes replies
    // (CRadioTransmissionQueue::GetIdentity); never 0 on the air.
    int32_t sender = 0;
    int32_t senderListener = -1;    // listener numbers of the frequency space
    int32_t receiverListener = -1;  // the only listener that gets it queued
    std::string senderName;
    int32_t phraseCount = 0;
    std::array<SPhraseItem, kMaxPhrases> phrases {};
    int32_t atcID = 0;
    std::string text;
    // Wave files below the folder "sound", separated by blanks, tabs or line
    // breaks, played one after the other.
    std::string waves;
    std::string readbackText;
    std::string readbackWaves;
    float duration = 0.0f;             // seconds on the air
    float timer = 0.0f;                // seconds it has been on the air
    float transmitterDistance = 0.0f;  // feet, from the listener that last looked
};

// Calls `each` with every word (a std::string) of a wave list: words end at
// blanks, tabs and line breaks, and empty ones are skipped.
template <class Each> void forEachTransmissionWave(const std::string& waves, Each each)
{
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t at = 0;
    while (at < waves.size()) {
        while (at < waves.size() && separator(waves[at])) ++at;
        size_t end = at;
        while (end < waves.size() && !separator(waves[end])) ++end;
        if (end > at) each(waves.substr(at, end - at));
        at = end;
    }
}

// Opens a wave name of a transmission below the folder "sound" for reading
// in byte mode; null when the name would leave that folder (an absolute
// name, a drive, a ".." component) or the file does not open.
FILE* openTransmissionWave(const char* name);

class CRadioTransmissionQueue : public CStreamableObject {
public:
    static constexpr int32_t kCapacity = 8;

    // Every queue takes a non-zero identity of its own: transmissions name
    // their reply queue by it, never by its address.
    CRadioTransmissionQueue();
    // A copy holds the same transmissions under an identity of its own.
    CRadioTransmissionQueue(const CRadioTransmissionQueue& other);
    // The transmissions; the identity stays.
    CRadioTransmissionQueue& operator=(const CRadioTransmissionQueue& other);
    ~CRadioTransmissionQueue() override;

    // Appends a copy; false, and nothing kept, when the ring is full (the
    // transmissions already heard are not overwritten).
    bool Push(const CRadioTransmission& transmission);
    // The oldest transmission, null when the ring is empty.
    CRadioTransmission* Front();
    const CRadioTransmission* Front() const;
    // Drops the oldest; nothing on an empty ring.
    void Pop();
    // The tag of the oldest transmission's first phrase; the empty tag on an
    // empty ring.
    STag PeekTag() const;
    bool IsEmpty() const { return readIndex == writeIndex; }
    // One slot stays free, so that a full ring and an empty one differ.
    bool IsFull() const { return (writeIndex + 1) % kCapacity == readIndex; }
    int32_t GetCount() const { return (writeIndex - readIndex + kCapacity) % kCapacity; }
    // Both indexes back to 0: everything heard is dropped.
    void Clear();

    int32_t GetWriteIndex() const { return writeIndex; }
    int32_t GetReadIndex() const { return readIndex; }
    int32_t GetIdentity() const { return identity; }

    // One 'radt' item a held transmission, oldest first. Reading pushes each
    // one; those that find the ring full are read, reported and dropped.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

private:
    std::array<CRadioTransmission, kCapacity> ring;
    int32_t writeIndex = 0;
    int32_t readIndex = 0;
    int32_t identity = 0;
};
