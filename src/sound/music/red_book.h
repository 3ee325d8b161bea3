#pragma once
// The CD driver: audio tracks of a disc in the drive (Red Book audio, as the
// settings call it) through the platform's CD device. Every failure of the
// drive is swallowed: mode 524 stands for a drive that cannot be used.
#include <cstdint>

namespace MURO {

inline constexpr int kMaxCdTracks = 200;

struct SRedBookState {
    bool open = false;
    int32_t mode = 524;
    // The disc length the track list was read for: another means another disc.
    int32_t signature = 0;
    int32_t trackCount = 0;
    // Index 1 to 200: the drive's type code of each track.
    int32_t trackTypes[kMaxCdTracks + 1] = {};
    // The serial of the play in progress, -1 when none (CD handles carry it).
    int32_t playSerial = -1;
    bool playing = false;
    int32_t firstTrack = 0;
    int32_t lastTrack = 0;
    // The CD switch of the settings.
    bool enabled = true;
};
extern SRedBookState gRedBook;

bool openRedBook();
void closeRedBook();
// Reads the mode and, for a new disc, its tracks; the mode.
int32_t refreshRedBook();
// Plays from (track, minute, second, frame) to another position; a to-track
// of 0 or less means the disc's end, a to-minute below 0 the to-track's end.
bool startRedBook(int32_t fromTrack, int32_t fromMinute, int32_t fromSecond, int32_t fromFrame, int32_t toTrack,
    int32_t toMinute, int32_t toSecond, int32_t toFrame);
bool stopRedBook();
// The position while playing, seeking or paused (else all 0) and the state
// the interface gives: 3 playing, 2 stopped or paused, 0 otherwise.
int32_t getRedBookPosition(int32_t* track, int32_t* minute, int32_t* second, int32_t* frame);
int32_t getRedBookTrack();
// The mode and the position (track, minute, second, frame; 0 unless playing,
// seeking or paused), opening the drive when needed; false when it cannot.
bool readRedBookStatus(int32_t& mode, int32_t position[4]);
int32_t getRedBookTrackCount();
// 2 audio, 1 another track, 0 no such track.
int32_t getRedBookTrackType(int32_t track);
// The CD switch: on opens the drive, off closes it; then the music restarts.
void setRedBookEnabled(bool on);

// A CD handle: bit 31, the play's serial in bits 8 to 30, low byte 0xFF.
int32_t redBookHandle(int32_t serial);
bool isRedBookHandle(int32_t handle);
// Whether the handle's play is the one in progress.
bool isRedBookHandleValid(int32_t handle);

// Closes the drive and forgets everything (shut-down, tests).
void resetRedBook();

} // namespace MURO
