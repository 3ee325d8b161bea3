/*
 * Chooses which piece of music sounds and hands over from the one before. selectMusic tries the CD
 * track first and the file second, records the request in gMusic, and only then retires the old
 * piece, at once or by a fade. gMusic keeps the request, which restartMusic plays again, apart
 * from the handles of the current and the outgoing piece. The library lock is taken again while
 * already held, so it has to be recursive.
 */
#include "sound/music/music_selection.h"

#include <strings.h>

#include "platform/cd_audio_device.h"
#include "sound/library/sound_library.h"
#include "sound/library/voices.h"
#include "sound/music/mod_player.h"
#include "sound/music/red_book.h"

namespace MURO {

SMusicState gMusic;

namespace {

constexpr size_t kNameLength = 259;

// The old piece of a cross-fade ends when its ramp does.
void stopFadedVoice(int32_t handle, int32_t, int32_t)
{
    // The handle is looked up afresh, as the voice may already be gone when this runs.
    if (SVoice* voice = voiceOfHandle(handle)) stopVoice(*voice, false);
}

bool isValidMusic(int32_t handle)
{
    if (handle == 0) return false;
    if (isRedBookHandle(handle)) return isRedBookHandleValid(handle);
    return voiceOfHandle(handle) != nullptr;
}

void remember(const std::string& name, int32_t track)
{
    gMusic.name = name;
    gMusic.track = track;
}

// The extension after the last '.', without regard to case.
bool hasExtension(const std::string& name, const char* extension)
{
    const size_t dot = name.find_last_of('.');
    return dot != std::string::npos && ::strcasecmp(name.c_str() + dot, extension) == 0;
}

int32_t startFile(const std::string& name, float fade)
{
    int32_t handle = 0;
    // The extension alone picks the player: "Theme.MOD" starts as a looping module, while
    // "theme.ogg" matches neither and gives 0.
    if (hasExtension(name, ".wav"))
        handle = playVoice(name.c_str(), 0.0f, 0.0f, 0.0f, nullptr, kMusicFlags, true);
    else if (hasExtension(name, ".mod"))
        handle = playModule(name.c_str(), nullptr, nullptr, kMusicFlags, true, true);
    if (handle == 0) return 0;
    // Both starts hold the lock once more: the voice is still unseen by the mixer.
    if (SVoice* voice = voiceOfHandle(handle); voice && fade > 0.0f) {
        voice->volume = 0.0f;
        voice->volumeTarget = 1.0f;
        voice->fadeLeft = fade;
    }
    // Gives back the extra hold that the last argument of both starts asked for. Released before
    // the fade fields are set, it would let the mixer render the voice's first block at full
    // volume.
    releaseLibraryLock();
    return handle;
}

} // namespace

int32_t selectMusic(const char* name, int32_t track, bool restart, float fadeSeconds, bool rememberOnly)
{
    const std::string wanted = std::string(name ? name : "").substr(0, kNameLength);
    if (rememberOnly || gVolume.muted) {
        // stopMusic clears the remembered name and track, so remember has to come after it.
        stopMusic();
        remember(wanted, track);
        return 0;
    }
    int32_t mode = 0, position[4] = {};
    const bool cd = gRedBook.enabled && track != 0 && readRedBookStatus(mode, position);
    const bool file = gVolume.modMusicEnabled && !wanted.empty();
    if (!cd && !file) {
        if (!wanted.empty() || track != 0) remember(wanted, track);
        return 0;
    }
    const float fade = fadeSeconds > 0.0f ? fadeSeconds : 0.0f;
    if (!restart && isValidMusic(gMusic.current)) {
        // Asking again for the playing piece leaves it running. For a CD, the drive must be
        // playing inside the wanted track; for a file, the remembered name decides.
        const bool same = cd ? isRedBookHandle(gMusic.current) && mode == platform::kCdModePlaying && position[0] == track
                             : ::strcasecmp(gMusic.name.c_str(), wanted.c_str()) == 0;
        if (same) return gMusic.current;
    }
    int32_t handle = 0;
    // The end is the start of the next track: track 3 plays from 3:0:0:0 to 4:0:0:0. The serial is
    // taken after the start, because startRedBook resets playSerial to -1.
    if (cd && startRedBook(track, 0, 0, 0, track + 1, 0, 0, 0)) {
        gRedBook.playSerial = takeSerial();
        handle = redBookHandle(gRedBook.playSerial);
    }
    if (handle == 0 && file) handle = startFile(wanted, fade);
    // A piece that does not start now is still the one to play later.
    remember(wanted, track);
    if (handle == 0) return 0;

    CLibraryLockGuard guard;
    stopMusicHandle(gMusic.previous);
    gMusic.previous = gMusic.current;
    gMusic.current = handle;
    if (SVoice* old = isRedBookHandle(gMusic.previous) ? nullptr : voiceOfHandle(gMusic.previous); old && fade > 0.0f) {
        old->volumeTarget = 0.0f;
        old->fadeLeft = fade;
        old->fadeCallback = &stopFadedVoice;
    } else {
        // A CD track has no ramp and stops at once. After a change from one CD track to another,
        // the old handle no longer matches the new serial, so this leaves the new play alone.
        stopMusicHandle(gMusic.previous);
        gMusic.previous = 0;
    }
    return handle;
}

void playMusic(const char* name, int32_t track, int32_t play) { selectMusic(name, track, false, 0.0f, play == 0); }

int32_t restartMusic(bool restart)
{
    if (gMusic.name.empty() && gMusic.track == 0) return gMusic.current;
    const std::string name = gMusic.name;
    return selectMusic(name.c_str(), gMusic.track, restart, 0.0f, false);
}

bool stopMusicHandle(int32_t handle)
{
    if (handle == 0) return false;
    if (isRedBookHandle(handle)) return isRedBookHandleValid(handle) && stopRedBook();
    CLibraryLockGuard guard;
    SVoice* voice = voiceOfHandle(handle);
    if (!voice) return false;
    stopVoice(*voice, false);
    return true;
}

void stopMusicHandles()
{
    stopMusicHandle(gMusic.previous);
    stopMusicHandle(gMusic.current);
    gMusic.previous = gMusic.current = 0;
}

void stopMusic()
{
    stopMusicHandles();
    gMusic.name.clear();
    gMusic.track = 0;
}

void fadeMusic(float seconds, float target)
{
    CLibraryLockGuard guard;
    if (isRedBookHandle(gMusic.current)) return;
    // No fadeCallback is set here, unlike in a cross-fade, so a ramp down to 0 does not itself ask
    // for the voice to be stopped.
    if (SVoice* voice = voiceOfHandle(gMusic.current)) {
        voice->volumeTarget = target;
        voice->fadeLeft = seconds;
    }
}

void resetMusicState() { gMusic = SMusicState(); }

} // namespace MURO
