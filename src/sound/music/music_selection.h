#pragma once
// Music plays one piece at a time: a WAV file as a music voice, a MOD module
// through its player, or a CD track. Changing the piece may cross-fade: the
// new one rises from silence while the old one falls and is stopped.
#include <cstdint>
#include <string>

namespace MURO {

// Voice flags of music: plain stereo, no pitch ramp, no echo taps, music
// gains and gate, no stereo separation (still ducked).
inline constexpr int32_t kMusicFlags = 0xEDF;

struct SMusicState {
    // What the caller asked for last: a file name (at most 259 characters)
    // and a CD track (0 none).
    std::string name;
    int32_t track = 0;
    // Voice or CD handles; the previous piece is the one fading out.
    int32_t current = 0;
    int32_t previous = 0;
};
extern SMusicState gMusic;

// Chooses and starts the music; the handle that plays (0 when none). With
// rememberOnly the piece is only remembered for a later restart.
int32_t selectMusic(const char* name, int32_t track, bool restart, float fadeSeconds, bool rememberOnly);
// The interface's playMusic: play 0 only remembers.
void playMusic(const char* name, int32_t track, int32_t play);
// Starts the remembered piece again when it no longer plays (after a switch
// or a device change); the handle.
int32_t restartMusic(bool restart);
// Stops both pieces and forgets the music.
void stopMusic();
// Stops both pieces but keeps what to play (mute).
void stopMusicHandles();
// The current music voice ramps its volume to target over seconds.
void fadeMusic(float seconds, float target);
// Stops a music handle of either kind; false when it was not valid.
bool stopMusicHandle(int32_t handle);
// Forgets the music (library reset).
void resetMusicState();

} // namespace MURO
