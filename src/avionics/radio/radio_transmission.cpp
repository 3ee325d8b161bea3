/*
 * Holds a radio message and a ring queue of such messages, both saved and restored through tagged
 * streams. A message can measure how long it lasts, from its wave files or else from the width of
 * its text. The queue copies messages in at writeIndex and hands them out, oldest first, at
 * readIndex. A restored queue is refilled through Push, so it keeps the order of the messages but
 * not their former slots.
 */
#include "avionics/radio/radio_transmission.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "platform/assertion.h"
#include "platform/file_ptr.h"
#include "platform/path.h"
#include "render/draw2d/bit_font.h"
#include "shell/startup/global_fonts.h"
#include "sound/library/wave_reader.h"

namespace {

// Queue identities: 0 means "no sender", so the counter skips it when it
// wraps.
uint32_t gNextQueueIdentity = 1;

int32_t takeQueueIdentity()
{
    const uint32_t identity = gNextQueueIdentity++;
    // Identities run from 1 to INT32_MAX; after the last one the counter returns to 1. Being
    // unsigned, it can step past INT32_MAX without signed overflow.
    if (gNextQueueIdentity > static_cast<uint32_t>(INT32_MAX)) gNextQueueIdentity = 1;
    return static_cast<int32_t>(identity);
}

void readString(CStream& stream, std::string& target)
{
    VRKStr value;
    stream.ReadString(value);
    target = value.getText();
}

void writeString(CStream& stream, const std::string& value)
{
    stream.WriteString(VRKStr(value.c_str()));
}

} // namespace

FILE* openTransmissionWave(const char* name)
{
    // A null or unconfined name is refused before any path is built. The caller owns the returned
    // file and must close it.
    if (!name || !platform::isConfinedName(name)) return nullptr;
    // "sound\" with the name as one path: a folder given apart would be
    // dropped for a name that holds a backslash of its own.
    const std::string path = std::string("sound\\") + name;
    return kegOpenDirect("", path.c_str(), "rb");
}

// ---------------------------------------------------------------- the record

CRadioTransmission::~CRadioTransmission() = default;

CRadioTransmission* CRadioTransmission::Clone() const
{
    // The nothrow form returns null on failure, so that the shortage is reported through the
    // program's own exception. The caller owns the copy.
    auto* copy = new (std::nothrow) CRadioTransmission(*this);
    if (!copy) VRK_RAISE("No memory for radio transmission clone", gMsgOutOfMemory);
    return copy;
}

// Adds up the frames of all the waves and divides by their common rate: 11025 and 22050 frames at
// 22050 per second last 1.5 seconds. A message without usable wave time is timed by its text. A
// wave that cannot be opened or read raises an exception and does not count as silence.
float CRadioTransmission::GetDuration() const
{
    int32_t bits = 0;
    int32_t rate = 0;
    double frames = 0.0;
    forEachTransmissionWave(waves, [&](const std::string& name) {
        platform::FilePtr file(openTransmissionWave(name.c_str()));
        if (!file)
            VRK_RAISE_F(gMsgInternalError, "Can't open radio transmission wav file %s", name.c_str());
        // The header is read from where the opened file stands, not from an assumed offset 0. The
        // position must fit the 32-bit argument of readWaveHeader, hence the range test.
        const long start = std::ftell(file.get());
        MURO::SWaveHeader header;
        if (start < 0 || start > INT32_MAX)
            VRK_RAISE_F(gMsgInternalError, "Invalid radio transmission wav file %s", name.c_str());
        // The reader closes the file when it fails.
        if (MURO::readWaveHeader(file.get(), static_cast<int32_t>(start), header, name.c_str()) != MURO::kWaveOk) {
            // The FilePtr has to give up the handle before the exception unwinds, or its
            // destructor would close the file a second time.
            file.release();
            VRK_RAISE_F(gMsgInternalError, "Invalid radio transmission wav file %s", name.c_str());
        }
        // Zero bits mark the first file, whose format the later ones must match; frames of
        // different rates could not be summed and divided by one rate.
        if (bits == 0) {
            bits = header.bits;
            rate = header.rate;
        } else if (header.bits != bits || header.rate != rate) {
            VRK_RAISE("All radio transmission wavs don't have same format!", gMsgUnexpectedError);
        }
        frames += header.frames;
    });
    // No file: 0 / 0, which is no wave duration.
    const float waveSeconds = rate != 0 ? static_cast<float>(frames / rate) : std::numeric_limits<float>::quiet_NaN();
    // NaN needs its own test because it compares unequal to 0 and would otherwise be returned as a
    // duration. Both NaN and 0 fall through to the text estimate.
    if (!std::isnan(waveSeconds) && waveSeconds != 0.0f) return waveSeconds;
    // Without the font the text cannot be measured, and the duration is 0.
    if (!gSmallFont) return 0.0f;
    return static_cast<float>(gSmallFont->getTextWidth(text.c_str())) / kTextPixelsPerSecond;
}

bool CRadioTransmission::NeedsReadback() const
{
    // The clamp keeps a count outside the array's range from indexing past the phrases. A
    // read-back id of 0 is a real one; only negative ids mean that there is none.
    const int32_t count = std::clamp(phraseCount, 0, kMaxPhrases);
    for (int32_t i = 0; i < count; ++i) {
        if (phrases[static_cast<size_t>(i)].readbackPhraseId >= 0) return true;
    }
    return false;
}

int CRadioTransmission::ReadTag(STag tag, CStream& stream)
{
    // Each item is recognised by its tag, so their order in the file does not matter, and a field
    // whose tag is absent keeps the value it had.
    switch (tag.getCode()) {
    case 'pilt': stream.ReadInt(pilotWasSender); break;
    case 'freq': stream.ReadFloat(frequency); break;
    case 'llps': stream.ReadPosition(llPos); break;
    case 'sndr': stream.ReadInt(sender); break;
    case 'atID': stream.ReadInt(atcID); break;
    case 'text': readString(stream, text); break;
    case 'wave': readString(stream, waves); break;
    case 'dura': stream.ReadFloat(duration); break;
    case 'timr': stream.ReadFloat(timer); break;
    case 'dist': stream.ReadFloat(transmitterDistance); break;
    case 'phrs': ReadPhrases(stream); break;
    case 'rbtx': readString(stream, readbackText); break;
    case 'rbwv': readString(stream, readbackWaves); break;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CRadioTransmission::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('pilt', "---- pilot was sender ----");
    stream.WriteInt(pilotWasSender);
    stream.WriteTag('freq', "---- frequency ----");
    stream.WriteFloat(frequency);
    stream.WriteTag('llps', "---- llPos ----");
    stream.WritePosition(llPos);
    stream.WriteTag('sndr', "---- sender ----");
    stream.WriteInt(sender);
    stream.WriteTag('atID', "---- atcID ----");
    stream.WriteInt(atcID);
    stream.WriteTag('text', "---- text ----");
    writeString(stream, text);
    stream.WriteTag('wave', "---- waves ----");
    writeString(stream, waves);
    stream.WriteTag('dura', "---- duration ----");
    stream.WriteFloat(duration);
    stream.WriteTag('timr', "---- timer ----");
    stream.WriteFloat(timer);
    stream.WriteTag('dist', "---- transmitter Distance ----");
    stream.WriteFloat(transmitterDistance);
    // What the message asks for and how it is read back: a conversation
    // restored from a situation answers and acknowledges a call that was
    // waiting when it was saved. Files without them read as before.
    const int32_t count = std::clamp(phraseCount, 0, kMaxPhrases);
    // The read-back text and waves go out only together with phrases, so a message without any
    // phrase saves neither.
    if (count == 0) return;
    stream.WriteTag('phrs', "---- phrase items: count, then phrase, read-back phrase and tag of each ----");
    stream.WriteInt(count);
    for (int32_t i = 0; i < count; ++i) {
        const SPhraseItem& item = phrases[static_cast<size_t>(i)];
        stream.WriteInt(item.phraseId);
        stream.WriteInt(item.readbackPhraseId);
        stream.WriteTagValue(item.tag);
    }
    stream.WriteTag('rbtx', "---- read-back text ----");
    writeString(stream, readbackText);
    stream.WriteTag('rbwv', "---- read-back waves ----");
    writeString(stream, readbackWaves);
}

void CRadioTransmission::ReadPhrases(CStream& stream)
{
    int32_t count = 0;
    stream.ReadInt(count);
    // A damaged count reads what a message can hold and no more.
    phraseCount = std::clamp(count, 0, kMaxPhrases);
    for (int32_t i = 0; i < phraseCount; ++i) {
        SPhraseItem& item = phrases[static_cast<size_t>(i)];
        // The three values must be read in the order WriteTags writes them, since the items carry
        // no tags of their own. A negative count was clamped to 0 and reads none.
        stream.ReadInt(item.phraseId);
        stream.ReadInt(item.readbackPhraseId);
        stream.ReadTagValue(item.tag);
    }
}

std::string CRadioTransmission::GetTextFrom(int32_t position) const
{
    // Position 2 of "ROGER" gives "GER"; a negative position, or one at or past the end, gives an
    // empty string, and substr is never asked for a start beyond the text.
    if (position < 0 || position >= GetTextLength()) return std::string();
    return text.substr(static_cast<size_t>(position));
}

// ---------------------------------------------------------------- the queue

CRadioTransmissionQueue::CRadioTransmissionQueue()
    : identity(takeQueueIdentity())
{
}

// The copy takes over the messages and both indexes but draws an identity of its own, so two
// queues with equal contents can still be told apart.
CRadioTransmissionQueue::CRadioTransmissionQueue(const CRadioTransmissionQueue& other)
    : CStreamableObject(other)
    , ring(other.ring)
    , writeIndex(other.writeIndex)
    , readIndex(other.readIndex)
    , identity(takeQueueIdentity())
{
}

CRadioTransmissionQueue& CRadioTransmissionQueue::operator=(const CRadioTransmissionQueue& other)
{
    if (this == &other) return *this;
    // The identity is left out on purpose of the rule above: it belongs to the queue object and
    // not to its messages, so assignment does not change it.
    ring = other.ring;
    writeIndex = other.writeIndex;
    readIndex = other.readIndex;
    return *this;
}

CRadioTransmissionQueue::~CRadioTransmissionQueue() = default;

bool CRadioTransmissionQueue::Push(const CRadioTransmission& transmission)
{
    // A full queue refuses the new message and keeps the older ones; the caller learns of it only
    // from the result.
    if (IsFull()) return false;
    ring[static_cast<size_t>(writeIndex)] = transmission;
    // The index wraps from kCapacity - 1 back to 0.
    writeIndex = (writeIndex + 1) % kCapacity;
    return true;
}

// The pointer leads into the ring and the queue keeps ownership. Pop and Clear blank the record
// behind it, so a caller that needs the message longer must copy it first.
CRadioTransmission* CRadioTransmissionQueue::Front()
{
    return IsEmpty() ? nullptr : &ring[static_cast<size_t>(readIndex)];
}

const CRadioTransmission* CRadioTransmissionQueue::Front() const
{
    return IsEmpty() ? nullptr : &ring[static_cast<size_t>(readIndex)];
}

void CRadioTransmissionQueue::Pop()
{
    if (IsEmpty()) return;
    // The slot is blanked before readIndex moves on, so no text of a removed message stays in the
    // ring.
    ring[static_cast<size_t>(readIndex)] = CRadioTransmission();
    readIndex = (readIndex + 1) % kCapacity;
}

STag CRadioTransmissionQueue::PeekTag() const
{
    const CRadioTransmission* oldest = Front();
    // Looks at the first phrase slot without asking phraseCount. An empty queue gives a default
    // tag, which by itself does not tell it from a message whose first tag is unset.
    return oldest ? oldest->phrases[0].tag : STag();
}

void CRadioTransmissionQueue::Clear()
{
    // Every slot is blanked, not only the occupied ones, and both indexes return to 0; the
    // identity stays.
    for (CRadioTransmission& transmission : ring) transmission = CRadioTransmission();
    writeIndex = 0;
    readIndex = 0;
}

int CRadioTransmissionQueue::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'radt') return CStreamableObject::ReadTag(tag, stream);
    // The item is read whole either way, so the stream stays in step.
    CRadioTransmission transmission;
    transmission.ReadObject(stream, true);
    // Messages are added behind those already queued, as nothing is cleared first. One that
    // arrives when the queue is full has been read but is dropped.
    if (VRK_CHECK(!IsFull())) Push(transmission);
    return kTagHandled;
}

void CRadioTransmissionQueue::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // Walks from the oldest message to the newest without removing any. With readIndex at
    // kCapacity - 1 and writeIndex at 1 it writes the last slot and then slot 0; equal indexes
    // write nothing.
    for (int32_t at = readIndex; at != writeIndex; at = (at + 1) % kCapacity) {
        stream.WriteTag('radt', "---- radio transmission ----");
        ring[static_cast<size_t>(at)].WriteObject(stream);
    }
}
