/*
 * Receives voice packets and plays each talker's samples through a looping mixer voice whose
 * sample is the channel's ring. A packet passes validate(), which also decodes it, then waits in
 * the channel's queue, sorted by position, until step() copies it into the ring ahead of play. Two
 * positions tie ring and transmission together: curBufferPosition is the ring index last seen
 * playing, curMessagePosition the transmission's sample at that index, and both move on by the
 * samples played. Update() must run every frame, since steps also start waiting channels and close
 * finished ones.
 */
#include "sound/voice/live_mic.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "roaming/messages/roam_transport.h"
#include "sound/library/sample_cache.h"
#include "sound/library/sfx_systems.h"
#include "sound/library/sound_library.h"
#include "sound/library/voices.h"
#include "sound/voice/live_mic_transmit.h"
#include "sound/voice/radio_packet.h"
#include "sound/voice/voice_codec.h"

namespace {

// Positions stay this far below the largest count, so that a packet's end
// and a ring length past it are counts still.
constexpr int32_t kMostPosition = INT32_MAX - 4 * BUF_LENGTH;

// Wraps an index on either side of the ring into 0 to 11024. In C++ the remainder keeps the sign
// of a negative index, so -100 stays -100 and then becomes 10925.
int32_t ringIndex(int64_t index)
{
    const int64_t wrapped = index % BUF_LENGTH;
    return static_cast<int32_t>(wrapped < 0 ? wrapped + BUF_LENGTH : wrapped);
}

MURO::CMixerSfxManager& mixerSystem() { return MURO::mixerSfxManager(); }

} // namespace

int32_t SLiveMicChannel::queuedSamples() const
{
    int32_t total = 0;
    for (const SRadioChunk* c = firstChunk.get(); c; c = c->next.get()) total += c->uncompressedLength;
    return total;
}

CLiveMic::CLiveMic()
{
    for (int32_t i = 0; i < kLiveMicChannels; ++i) mChannels[i].sampleName = "livemic" + std::to_string(i);
}

CLiveMic::~CLiveMic()
{
    // The library may be gone already at program exit: only the queues go.
    for (SLiveMicChannel& channel : mChannels)
        while (channel.firstChunk) channel.firstChunk = std::move(channel.firstChunk->next);
}

CLiveMic& liveMic()
{
    static CLiveMic listener;
    return listener;
}

void CLiveMic::ReceiveMessage(ROAM_Message& message)
{
    if (message.GetType() != kRadioPacketType) return;
    if (auto* packet = dynamic_cast<SRadioPacket*>(&message)) receive(*packet);
}

// Each refusal counts exactly one reason. The samples are decoded here so that bad coding is found
// before a channel is touched.
bool CLiveMic::validate(SRadioPacket& packet, std::unique_ptr<MSG_SAMP[]>& samples)
{
    switch (packet.bodyFault) {
    case ERadioBodyFault::none: break;
    case ERadioBodyFault::lengthsDiffer: drop(kDropLengthsDiffer); return false;
    case ERadioBodyFault::negativeLength: drop(kDropNegativeLength); return false;
    case ERadioBodyFault::pastEnd: drop(kDropLengthPastEnd); return false;
    }
    if (packet.dataLength != static_cast<int32_t>(packet.data.size())) {
        drop(kDropLengthPastEnd);
        return false;
    }
    if (!isVouchedSender(packet.GetSenderID())) {
        drop(kDropUnknownSender);
        return false;
    }
    if (packet.streamID == 0) {
        drop(kDropNoStream);
        return false;
    }
    if (packet.position < 0 || packet.position > kMostPosition) {
        drop(kDropBadPosition);
        return false;
    }
    const int32_t count = packet.sampleCount;
    if (count > maxUncompressedOutgoingPacketLength) {
        drop(kDropTooManySamples);
        return false;
    }
    if (count % uncompressedOutgoingPacketGranularity != 0) {
        drop(kDropPartBlock);
        return false;
    }
    // A last packet may carry no samples; it still gets a buffer of one.
    samples = std::make_unique<MSG_SAMP[]>(static_cast<size_t>(std::max(count, 1)));
    if (!packet.compressed) {
        if (packet.dataLength != count) {
            drop(kDropRawLength);
            return false;
        }
        if (count > 0) std::memcpy(samples.get(), packet.data.data(), static_cast<size_t>(count));
        return true;
    }
    int32_t decoded = -1;
    try {
        decoded = DecompressVoice(packet.data.data(), samples.get(), packet.dataLength, count, true, count);
    } catch (const VRK_WinException&) {
        decoded = -1;
    }
    if (decoded != count) {
        drop(kDropBadCoding);
        return false;
    }
    return true;
}

// Sender and stream id must both match for a packet to join a channel, since talkers number their
// streams independently.
void CLiveMic::receive(SRadioPacket& packet)
{
    if (!(MURO::gVolume.categoryMask & (1u << kCategory)) || !MURO::gOutput.outputRunning || MURO::gVolume.muted) {
        ++mIgnored;
        return;
    }
    std::unique_ptr<SRadioChunk> chunk;
    try {
        chunk = std::make_unique<SRadioChunk>();
        if (!validate(packet, chunk->samples)) return;
    } catch (const std::bad_alloc&) {
        VRK_RAISE("Out of mem queueing radio msg chunk!", gMsgUnexpectedError);
    }
    chunk->position = packet.position;
    chunk->uncompressedLength = packet.sampleCount;
    chunk->last = packet.last;
    packet.data.clear();

    SLiveMicChannel* target = nullptr;
    for (SLiveMicChannel& channel : mChannels)
        if (channel.inUse() && channel.streamID == packet.streamID && channel.fromID == packet.GetSenderID())
            target = &channel;
    if (target) {
        if (!queue(*target, std::move(chunk))) return;
    } else {
        for (int32_t i = kLiveMicChannels - 1; i >= 0 && !target; --i)
            if (!mChannels[i].inUse()) target = &mChannels[i];
        if (!target) {
            drop(kDropNoChannel);
            return;
        }
        VRK_ASSERT(!target->sfxHandle);
        target->fromID = packet.GetSenderID();
        target->streamID = packet.streamID;
        target->curBufferPosition = 0;
        target->curMessagePosition = target->endPosition = packet.position;
        target->waited = 0.0f;
        // The result needs no check: the queue of a fresh channel is empty, the position is its
        // own, and at most 4000 samples cannot pass the limit of 22050.
        queue(*target, std::move(chunk));
    }
    if (MURO::gOutput.outputRunning) step(*target);
}

bool CLiveMic::queue(SLiveMicChannel& channel, std::unique_ptr<SRadioChunk> chunk)
{
    // A talker cannot fill the memory: what lies too far ahead, or beyond
    // two seconds queued, goes.
    if (static_cast<int64_t>(chunk->position) - channel.curMessagePosition > kLiveMicMostQueued) {
        drop(kDropTooFarAhead);
        return false;
    }
    if (channel.queuedSamples() + chunk->uncompressedLength > kLiveMicMostQueued) {
        drop(kDropQueueFull);
        return false;
    }
    // Goes past chunks at the same position too, so equal positions keep their order of arrival.
    std::unique_ptr<SRadioChunk>* link = &channel.firstChunk;
    while (*link && (*link)->position <= chunk->position) link = &(*link)->next;
    chunk->next = std::move(*link);
    *link = std::move(chunk);
    return true;
}

// Writes zeros for count samples from transmission position from, in two parts when they run over
// the ring's end. The count is cut to one ring, so nothing is written past it.
void CLiveMic::silence(SLiveMicChannel& channel, int32_t from, int32_t count)
{
    count = std::min(count, BUF_LENGTH);
    if (count <= 0) return;
    // The same placement as the decoded samples.
    const int32_t start =
        ringIndex(static_cast<int64_t>(from) - channel.curMessagePosition + channel.curBufferPosition);
    const int32_t first = std::min(count, BUF_LENGTH - start);
    std::fill(channel.ring + start, channel.ring + start + first, MSG_SAMP{0});
    std::fill(channel.ring, channel.ring + (count - first), MSG_SAMP{0});
}

void CLiveMic::write(SLiveMicChannel& channel, const SRadioChunk& chunk, int32_t offset)
{
    const int32_t length = chunk.uncompressedLength;
    VRK_ASSERT(length <= maxUncompressedOutgoingPacketLength);
    // The offset counts from the play position. A chunk of 4000 samples at ring index 10000 puts
    // 1025 at the end of the ring and the other 2975 at its start.
    const int32_t bufPos = ringIndex(static_cast<int64_t>(offset) + channel.curBufferPosition);
    const int32_t first = std::min(length, BUF_LENGTH - bufPos);
    std::memcpy(channel.ring + bufPos, chunk.samples.get(), static_cast<size_t>(first));
    std::memcpy(channel.ring, chunk.samples.get() + first, static_cast<size_t>(length - first));
}

// Needs a queued chunk, from which the positions are set. On false sfxHandle is still 0, and
// step() closes the channel.
bool CLiveMic::startVoice(SLiveMicChannel& channel)
{
    MURO::CMixerSfxManager& mixer = mixerSystem();
    const char* name = channel.sampleName.c_str();
    if (!mixer.defineSample(name, 8, channel.ring, BUF_LENGTH, kLiveMicRate)) return false;
    MURO::SSample* sample = MURO::findCachedSample(name);
    if (!sample) return false;
    // Loop ends are inclusive: the loop runs over the whole ring.
    sample->loopMode = 1;
    sample->loopCount = 1;
    sample->loopStarts[0] = 0;
    sample->loopEnds[0] = BUF_LENGTH - 1;
    // The channel may have served another talker: old samples must not be heard where nothing is
    // written yet.
    std::fill(channel.ring, channel.ring + BUF_LENGTH, MSG_SAMP{0});
    MURO::setSoundCategory(kCategory);
    const int32_t handle = mixer.play(name);
    MURO::setSoundCategory(0);
    if (handle == 0) return false;
    channel.sfxHandle = handle;
    mixer.setVolume(handle, kGain);
    mixer.setDuck(handle, kDuck);
    mixer.setFlags(handle, MURO::kFlagNoDuck);
    // Ring index 0 now stands for the first queued chunk, which may lie before the packet that
    // opened the channel when packets came out of order.
    channel.curBufferPosition = 0;
    channel.curMessagePosition = channel.endPosition = channel.firstChunk->position;
    return true;
}

// Starts the voice if there is none, moves the positions on by what was played, then writes what
// fits or, with an empty queue, decides whether the transmission is over. A failed lock leaves
// everything for the next call.
void CLiveMic::step(SLiveMicChannel& channel)
{
    if (!channel.inUse()) return;
    // The mixer reads the ring under the library lock.
    MURO::CLibraryLockGuard guard;
    if (!guard.ok()) return;
    MURO::CMixerSfxManager& mixer = mixerSystem();
    // A voice that has stopped in the mixer counts as not started: queued chunks start it anew, an
    // empty queue closes the channel.
    if (channel.sfxHandle == 0 || !mixer.isPlaying(channel.sfxHandle)) {
        channel.sfxHandle = 0;
        if (!channel.firstChunk) {
            close(channel);
            return;
        }
        bool lastQueued = false;
        for (const SRadioChunk* c = channel.firstChunk.get(); c; c = c->next.get()) lastQueued = lastQueued || c->last;
        // A short transmission starts at once when its end is here, or
        // once it has waited long enough.
        if (channel.queuedSamples() < kLiveMicStartSamples && !lastQueued && channel.waited < kLongestWait) return;
        if (!startVoice(channel)) {
            close(channel);
            return;
        }
    }

    const int32_t previous = channel.curBufferPosition;
    const int32_t frame = mixer.getPlayFrame(channel.sfxHandle);
    const int32_t now = frame < 0 ? previous : std::min(frame, BUF_LENGTH - 1);
    // Play runs round the ring: from 11000 to 200 gives -10800, which is 225 samples played. Steps
    // must come less than a second apart, as a whole round would not show.
    int32_t played = now - previous;
    if (played < 0) played += BUF_LENGTH;
    channel.curBufferPosition = now;
    channel.curMessagePosition += played;
    VRK_ASSERT(channel.curMessagePosition >= 0);

    if (channel.firstChunk) {
        while (channel.firstChunk) {
            const SRadioChunk& chunk = *channel.firstChunk;
            const int32_t length = chunk.uncompressedLength;
            const int32_t offset = chunk.position - channel.curMessagePosition;
            // A chunk that would end a whole ring ahead stays queued, as it would overwrite
            // samples not yet played. With 4000 samples, offset 7024 is written and 7025 waits;
            // later chunks wait behind it.
            if (offset + length >= BUF_LENGTH) return;
            if (offset >= -length) {
                // Positions skipped by missing packets may still hold the last round's samples.
                // With 4000 written and a chunk at 8000, the 4000 between are silenced; a late
                // packet can still fill them.
                if (channel.endPosition >= 0 && channel.endPosition < chunk.position)
                    silence(channel, channel.endPosition, chunk.position - channel.endPosition);
                write(channel, chunk, offset);
            }
            const int32_t end = chunk.position + length;
            if (chunk.last) {
                // The negative end tells later steps that no more is awaited. The rest of the ring
                // is silenced up to one round ahead: with play at 5000 and the end at 9000, that
                // is 7025 samples.
                channel.endPosition = -end;
                silence(channel, end, channel.curMessagePosition + BUF_LENGTH - end);
            } else if (channel.endPosition >= 0 && end > channel.endPosition) {
                channel.endPosition = end;
            }
            // This frees the node that chunk refers to, so chunk must not be used after it.
            channel.firstChunk = std::move(channel.firstChunk->next);
        }
        return;
    }

    // Without a last packet the channel closes once play has run more than 5512 samples, half a
    // second, past what was written; with one, as soon as play reaches the end.
    const bool ended = channel.endPosition >= 0 ? channel.curMessagePosition - channel.endPosition > kLiveMicStartSamples
                                                : channel.curMessagePosition >= -channel.endPosition;
    if (ended) {
        close(channel);
        return;
    }
    // The looping voice must not play what it has just played again.
    const int32_t first = std::min(played, BUF_LENGTH - previous);
    std::fill(channel.ring + previous, channel.ring + previous + first, MSG_SAMP{0});
    std::fill(channel.ring, channel.ring + (played - first), MSG_SAMP{0});
}

// Frees the channel for another talker; streamID 0 is what marks it free. Chunks are released one
// at a time, so a long queue does not nest destructors. A later packet of the same stream opens a
// channel afresh.
void CLiveMic::close(SLiveMicChannel& channel)
{
    if (channel.sfxHandle) mixerSystem().stop(channel.sfxHandle);
    channel.sfxHandle = 0;
    while (channel.firstChunk) channel.firstChunk = std::move(channel.firstChunk->next);
    channel.streamID = 0;
    channel.fromID = 0;
    channel.waited = 0.0f;
}

void CLiveMic::Update(float frameSeconds)
{
    for (SLiveMicChannel& channel : mChannels) {
        if (!channel.inUse()) continue;
        if (channel.sfxHandle == 0) channel.waited += frameSeconds;
        step(channel);
    }
}

void runLiveMicFrame(float frameSeconds)
{
    pumpLiveMic(false);
    liveMic().Update(frameSeconds);
}

void CLiveMic::reset()
{
    for (SLiveMicChannel& channel : mChannels) {
        close(channel);
        channel.curBufferPosition = channel.curMessagePosition = channel.endPosition = 0;
        std::fill(channel.ring, channel.ring + BUF_LENGTH, MSG_SAMP{0});
    }
    std::fill(mDropped, mDropped + kDropReasons, 0);
    mIgnored = 0;
}
