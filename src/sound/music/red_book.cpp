/*
 * Plays and watches CD audio through the platform's drive, with all state in gRedBook.
 * refreshRedBook is the centre: starting, stopping and status calls go through it to update the
 * mode and, for a new disc, the track list. Starting and reading the status open the drive on
 * demand. A play is known by a serial that the caller stores after startRedBook succeeds;
 * starting, stopping or closing an open drive sets it back to -1, which makes older handles
 * invalid.
 */
#include "sound/music/red_book.h"

#include <algorithm>

#include "platform/cd_audio_device.h"
#include "sound/music/music_selection.h"

namespace MURO {

SRedBookState gRedBook;

namespace {

platform::CCdAudioDevice& drive() { return platform::cdAudioDevice(); }

void forgetDisc()
{
    gRedBook.trackCount = 0;
    gRedBook.signature = 0;
    std::fill(std::begin(gRedBook.trackTypes), std::end(gRedBook.trackTypes), 0);
}

bool unusable(int32_t mode) { return mode == platform::kCdModeNotReady || mode == platform::kCdModeOpen; }

} // namespace

bool openRedBook()
{
    if (gRedBook.open) return true;
    gRedBook.playSerial = -1;
    gRedBook.mode = platform::kCdModeNotReady;
    if (!drive().open()) return false;
    gRedBook.open = true;
    gRedBook.signature = 0;
    refreshRedBook();
    return true;
}

void closeRedBook()
{
    if (gRedBook.open) {
        // The drive is stopped while it is still open, and only for a play that was started from
        // here.
        if (gRedBook.playing) drive().stop();
        drive().close();
        gRedBook.playSerial = -1;
        gRedBook.open = false;
        gRedBook.signature = 0;
        gRedBook.mode = platform::kCdModeNotReady;
        gRedBook.trackCount = 0;
    }
    gRedBook.playing = false;
}

int32_t refreshRedBook()
{
    int32_t mode = platform::kCdModeNotReady;
    if (!gRedBook.open || !drive().readMode(mode)) {
        gRedBook.mode = platform::kCdModeNotReady;
        forgetDisc();
        return gRedBook.mode;
    }
    gRedBook.mode = mode;
    // The track list is kept while the drive is unusable, so getRedBookTrackCount tests the mode
    // itself before it gives the count.
    if (unusable(mode)) return mode;
    int32_t length = 0;
    if (!drive().readDiscLength(length) || length == gRedBook.signature) return mode;
    forgetDisc();
    gRedBook.signature = length;
    int32_t count = 0;
    if (!drive().readTrackCount(count)) return mode;
    // The count bounds every index into trackTypes, which has room for tracks 1 to 200.
    gRedBook.trackCount = std::clamp(count, 0, kMaxCdTracks);
    for (int32_t track = 1; track <= gRedBook.trackCount; ++track)
        if (!drive().readTrackType(track, gRedBook.trackTypes[track])) break;
    return mode;
}

bool startRedBook(int32_t fromTrack, int32_t fromMinute, int32_t fromSecond, int32_t fromFrame, int32_t toTrack,
    int32_t toMinute, int32_t toSecond, int32_t toFrame)
{
    // Cleared before any check, so a start that fails leaves no CD handle valid.
    gRedBook.playSerial = -1;
    if (!gRedBook.open && !openRedBook()) return false;
    if (unusable(refreshRedBook())) return false;
    const int32_t count = gRedBook.trackCount;
    // On a disc of 10 tracks, a to-track of 0 becomes 11:0:0:0, the disc's end. A to-track of 4
    // with a minute below 0 becomes 5:0:0:0, the end of track 4.
    if (toTrack <= 0) {
        toTrack = count + 1;
        toMinute = toSecond = toFrame = 0;
    } else if (toMinute < 0) {
        ++toTrack;
        toMinute = toSecond = toFrame = 0;
    }
    // A play to the disc's end stops at its start: past it there is nothing.
    const bool toEnd = toTrack == count + 1;
    if (fromTrack < 1 || fromTrack > count || fromMinute < 0 || fromMinute >= 60 || fromSecond < 0 ||
        fromSecond >= 60 || fromFrame < 0 || toTrack > count + 1 || toTrack < fromTrack ||
        (toEnd && (toMinute != 0 || toSecond != 0 || toFrame != 0)))
        return false;
    const uint32_t from = platform::packTmsf(fromTrack, fromMinute, fromSecond, fromFrame);
    const uint32_t to = platform::packTmsf(toTrack, toMinute, toSecond, toFrame);
    // If the drive refuses the play with an end position, it is tried again without one, which is
    // also how a play to the disc's end is asked for.
    if (!drive().play(from, toEnd ? nullptr : &to) && !drive().play(from, nullptr)) return false;
    gRedBook.firstTrack = fromTrack;
    gRedBook.lastTrack = toTrack;
    gRedBook.playing = true;
    return true;
}

bool stopRedBook()
{
    gRedBook.playSerial = -1;
    gRedBook.playing = false;
    if (!gRedBook.open) return true;
    const bool stopped = drive().stop();
    refreshRedBook();
    return stopped;
}

bool readRedBookStatus(int32_t& mode, int32_t position[4])
{
    std::fill(position, position + 4, 0);
    mode = platform::kCdModeNotReady;
    if (!gRedBook.open && !openRedBook()) return false;
    mode = refreshRedBook();
    uint32_t tmsf = 0;
    // The track sits in the lowest byte: 0x00140103 unpacks to track 3, minute 1, second 20, frame
    // 0.
    if ((mode == platform::kCdModePlaying || mode == platform::kCdModeSeeking || mode == platform::kCdModePaused) &&
        drive().readPosition(tmsf))
        for (int i = 0; i < 4; ++i) position[i] = static_cast<int32_t>(tmsf >> (8 * i) & 0xFF);
    return true;
}

int32_t getRedBookPosition(int32_t* track, int32_t* minute, int32_t* second, int32_t* frame)
{
    int32_t mode = 0, values[4];
    readRedBookStatus(mode, values);
    int32_t state = 0;
    if (mode == platform::kCdModePlaying)
        state = 3;
    else if (mode == platform::kCdModeStopped || mode == platform::kCdModePaused)
        state = 2;
    // While seeking, the status does carry a position, but state 0 hides it here; getRedBookTrack
    // still gives its track.
    if (state == 0) std::fill(std::begin(values), std::end(values), 0);
    int32_t* outs[4] = {track, minute, second, frame};
    for (int i = 0; i < 4; ++i)
        if (outs[i]) *outs[i] = values[i];
    return state;
}

int32_t getRedBookTrack()
{
    int32_t mode = 0, values[4];
    readRedBookStatus(mode, values);
    return values[0];
}

int32_t getRedBookTrackCount()
{
    if (gRedBook.open) refreshRedBook();
    return unusable(gRedBook.mode) ? 0 : gRedBook.trackCount;
}

int32_t getRedBookTrackType(int32_t track)
{
    if (track < 1 || track > gRedBook.trackCount) return 0;
    switch (gRedBook.trackTypes[track]) {
    case platform::kCdTrackAudio: return 2;
    case platform::kCdTrackOther: return 1;
    default: return 0;
    }
}

void setRedBookEnabled(bool on)
{
    // Set before the restart, because selectMusic reads it to decide between the CD and the file.
    gRedBook.enabled = on;
    if (on) {
        if (!openRedBook()) return;
    } else {
        closeRedBook();
    }
    restartMusic(false);
}

int32_t redBookHandle(int32_t serial)
{
    // Serial 5 gives 0x800005FF. The shift drops the serial's top 8 bits, so serials 0x800000
    // apart share a handle.
    return static_cast<int32_t>(static_cast<uint32_t>(serial) << 8 | 0x800000FFu);
}

bool isRedBookHandle(int32_t handle) { return handle < 0; }

bool isRedBookHandleValid(int32_t handle)
{
    // The test for a serial of 0 or more is needed: -1 would encode to the handle -1 and make that
    // look like a running play.
    return isRedBookHandle(handle) && gRedBook.playSerial >= 0 && redBookHandle(gRedBook.playSerial) == handle;
}

void resetRedBook()
{
    // Closing comes first, since overwriting the record would lose the open flag and leave the
    // device open.
    closeRedBook();
    gRedBook = SRedBookState();
}

} // namespace MURO
