/*
 * Stands between the engine and whichever sound system current() returns, and keeps records of the
 * sounds it opened. The short methods fetch current() on each call and pass their arguments on, or
 * give a neutral answer when there is no system. openSound and openSoundAt also record owner and
 * place in mOpened. The library's listener is held at its origin, so setListenerPositionDouble
 * stores the geodetic position in mListener and sets each placed voice to its offset from there.
 * Records of ended voices go later, in forgetEnded or when placing one fails.
 */
#include "sound/library/engine_sfx_manager.h"

#include <iterator>

#include "sim/situation.h"
#include "sound/library/microphone_capture.h"

namespace {

// A geodetic position from the engine's order (longitude, latitude, altitude).
SPosition geodetic(double x, double y, double z) { return SPosition(y, x, z); }

// Gives callers that ask for a device name an empty string when there is no system, so their
// buffer does not stay unset. A null buffer comes back as null.
char* emptyName(char* out)
{
    if (out) *out = 0;
    return out;
}

// Records beyond this many are checked for ended voices.
constexpr size_t kRecordsBeforeCheck = 256;

CEngineSfxManager gEngineSfxManager;

} // namespace

// The address of a static object is a constant, so this pointer is set before dynamic
// initialisation starts, though the manager itself is constructed only during it.
CEngineSfxManager* const gSfxManager = &gEngineSfxManager;

// The manager forwards to the current system and so never becomes it.
CEngineSfxManager::CEngineSfxManager() : CSfxManager(Registration::none) {}

// Starts a sound that stays with the listener: its record has the placed flag off, so listener
// moves skip it until setPositionDouble gives it a place. Owner, mode and argument are only
// stored. Returns 0, with no record, when there is no system or the sound does not start.
int32_t CEngineSfxManager::openSound(const char* name, const void* owner, int32_t mode, int32_t argument)
{
    MURO::CSfxManager* s = current();
    if (!s) return 0;
    // At the listener, which the library keeps at its origin.
    const int32_t handle = s->playAt(name, 0.0f, 0.0f, 0.0f);
    if (handle == 0) return 0;
    // With 256 records held, opening one more first sweeps out those of ended voices. If all still
    // live, the table grows past 256: the number is a trigger, not a limit.
    if (mOpened.size() >= kRecordsBeforeCheck) forgetEnded();
    mOpened[handle] = {owner, mode, argument, false, SPosition()};
    return handle;
}

// Takes longitude, latitude, altitude. The voice starts at its offset from mListener, and the
// geodetic place is stored so that the offset can be worked out again when the listener moves.
int32_t CEngineSfxManager::openSoundAt(const char* name, double x, double y, double z, const void* owner,
    int32_t mode, int32_t argument)
{
    MURO::CSfxManager* s = current();
    if (!s) return 0;
    const SPosition where = geodetic(x, y, z);
    const SVector feet = where.VectorFrom(mListener);
    const int32_t handle =
        s->playAt(name, static_cast<float>(feet.x), static_cast<float>(feet.y), static_cast<float>(feet.z));
    if (handle == 0) return 0;
    if (mOpened.size() >= kRecordsBeforeCheck) forgetEnded();
    mOpened[handle] = {owner, mode, argument, true, where};
    return handle;
}

// Drops each record of this owner but counts only the voices the system did stop, so the result
// can be lower than the number of records removed. A null owner matches sounds opened with a null
// owner.
int32_t CEngineSfxManager::stopOwnerSounds(const void* owner)
{
    int32_t count = 0;
    for (auto it = mOpened.begin(); it != mOpened.end();) {
        if (it->second.owner != owner) {
            ++it;
            continue;
        }
        if (MURO::CSfxManager* s = current(); s && s->stop(it->first)) ++count;
        it = mOpened.erase(it);
    }
    return count;
}

// The pointer leads into mOpened, so it must not be kept across calls that may drop records, such
// as openSound, stop or a listener move. Null means there is no record, or no longer one.
const CEngineSfxManager::SOpenedSound* CEngineSfxManager::openedSound(int32_t handle) const
{
    const auto it = mOpened.find(handle);
    return it == mOpened.end() ? nullptr : &it->second;
}

// Forgets the records without stopping the voices; one still playing no longer follows listener
// moves, and stopOwnerSounds cannot find it. Every category is switched back on.
void CEngineSfxManager::reset()
{
    mOpened.clear();
    mListener = SPosition();
    for (int32_t& on : mCategories) on = 1;
}

// The category switch comes first: with it off the answer is no, whatever the rest says. A nonzero
// raw then skips both the microphone and the simulation tests. Otherwise an open capture silences
// the sound, and one that needs the simulation also needs a situation that is simulating. category
// is used directly as an index, so it must lie within mCategories.
bool CEngineSfxManager::IsSoundOn(ESoundCategory category, int32_t raw, bool needsSimulation) const
{
    if (mCategories[category] == 0) return false;
    if (raw != 0) return true;
    // The microphone's capture takes the device while the user talks.
    if (MURO::isCaptureOpen()) return false;
    return !needsSimulation || (gSituation && gSituation->IsSimulating());
}

// With no system every record is dropped, since there is nothing to ask about the voices.
void CEngineSfxManager::forgetEnded()
{
    MURO::CSfxManager* s = current();
    for (auto it = mOpened.begin(); it != mOpened.end();) {
        // Reading the tags changes nothing and fails only for an ended voice.
        if (!s || !s->getTags(it->first, nullptr, nullptr))
            it = mOpened.erase(it);
        else
            ++it;
    }
}

// Turns a geodetic place into an offset from mListener for the library. When the system refuses
// the handle the record is erased, so callers must not use an iterator or reference to it
// afterwards. With no system the record stays.
void CEngineSfxManager::placeVoice(int32_t handle, const SPosition& where)
{
    MURO::CSfxManager* s = current();
    if (!s) return;
    const SVector feet = where.VectorFrom(mListener);
    if (!s->setPosition(handle, static_cast<float>(feet.x), static_cast<float>(feet.y), static_cast<float>(feet.z)))
        mOpened.erase(handle);
}

// mListener is stored even without a system, so sounds opened later are placed around the right
// point. A placed sound keeps its geodetic place in the record; only its offset is worked out
// anew.
void CEngineSfxManager::setListenerPositionDouble(double x, double y, double z)
{
    mListener = geodetic(x, y, z);
    MURO::CSfxManager* s = current();
    if (!s) return;
    s->lock();
    // The library's listener stays at its origin; the voices move around it.
    s->setListenerPosition(0.0f, 0.0f, 0.0f);
    for (auto it = mOpened.begin(); it != mOpened.end();) {
        const int32_t handle = it->first;
        // The record is copied and the iterator moved on first, because placeVoice may erase this
        // record and leave a reference or iterator to it dangling.
        const SOpenedSound sound = it->second;
        ++it;
        if (sound.placed) placeVoice(handle, sound.where);
    }
    s->unlock();
}

void CEngineSfxManager::setListenerOrientationDouble(double a1, double a2, double a3)
{
    if (MURO::CSfxManager* s = current())
        s->setListenerOrientation(static_cast<float>(a1), static_cast<float>(a2), static_cast<float>(a3));
}

void CEngineSfxManager::setListenerVelocityDouble(double x, double y, double z)
{
    if (MURO::CSfxManager* s = current())
        s->setListenerVelocity(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void CEngineSfxManager::setMaxDistanceDouble(double distance)
{
    if (MURO::CSfxManager* s = current()) s->setMaxDistance(static_cast<float>(distance));
}

void CEngineSfxManager::setPositionDouble(int32_t handle, double x, double y, double z)
{
    const SPosition where = geodetic(x, y, z);
    const auto it = mOpened.find(handle);
    if (it != mOpened.end()) {
        // A sound opened by openSound stops staying with the listener here and from now on keeps
        // its own place.
        it->second.placed = true;
        it->second.where = where;
        // This may erase the record, so the iterator is not used after it.
        placeVoice(handle, where);
        return;
    }
    // A voice the manager did not open gets its place all the same.
    if (MURO::CSfxManager* s = current()) {
        // No record is made, so later listener moves do not work out this voice's offset again.
        const SVector feet = where.VectorFrom(mListener);
        s->setPosition(handle, static_cast<float>(feet.x), static_cast<float>(feet.y), static_cast<float>(feet.z));
    }
}

// The coordinates are geodetic here too, longitude first. setPositionDouble returns nothing, so
// the voice is probed with getTags beforehand to have an answer; a dead handle also loses its
// record.
bool CEngineSfxManager::setPosition(int32_t handle, float x, float y, float z)
{
    MURO::CSfxManager* s = current();
    if (!s || !s->getTags(handle, nullptr, nullptr)) {
        mOpened.erase(handle);
        return false;
    }
    setPositionDouble(handle, x, y, z);
    return true;
}

// The record goes whether or not the system still knows the voice, so a handle used again later
// cannot inherit the old place.
bool CEngineSfxManager::stop(int32_t handle)
{
    mOpened.erase(handle);
    MURO::CSfxManager* s = current();
    return s ? s->stop(handle) : false;
}

int32_t CEngineSfxManager::init(int32_t poolBytes)
{
    MURO::CSfxManager* s = current();
    return s ? s->init(poolBytes) : 0;
}

void CEngineSfxManager::shutdown()
{
    if (MURO::CSfxManager* s = current()) s->shutdown();
}

void CEngineSfxManager::playMusic(const char* name, int32_t track, int32_t play)
{
    if (MURO::CSfxManager* s = current()) s->playMusic(name, track, play);
}

void CEngineSfxManager::stopMusic()
{
    if (MURO::CSfxManager* s = current()) s->stopMusic();
}

void CEngineSfxManager::fadeMusic(float seconds, float target)
{
    if (MURO::CSfxManager* s = current()) s->fadeMusic(seconds, target);
}

bool CEngineSfxManager::isPlaying(int32_t handle)
{
    MURO::CSfxManager* s = current();
    return s ? s->isPlaying(handle) : false;
}

// Records in mOpened stay for now; those of ended voices go at the next sweep or failed placing.
void CEngineSfxManager::stopAllEffects()
{
    if (MURO::CSfxManager* s = current()) s->stopAllEffects();
}

int32_t CEngineSfxManager::stopByTags(int32_t tag1, int32_t tag2)
{
    MURO::CSfxManager* s = current();
    return s ? s->stopByTags(tag1, tag2) : 0;
}

int32_t CEngineSfxManager::stopByTag1(int32_t value, int32_t mask)
{
    MURO::CSfxManager* s = current();
    return s ? s->stopByTag1(value, mask) : 0;
}

int32_t CEngineSfxManager::stopByTag2(int32_t value, int32_t mask)
{
    MURO::CSfxManager* s = current();
    return s ? s->stopByTag2(value, mask) : 0;
}

// There is no geodetic conversion and no record: the coordinates go to the system as they are, and
// listener moves do not place this voice again. openSoundAt does both.
int32_t CEngineSfxManager::playAtDouble(const char* name, double x, double y, double z)
{
    MURO::CSfxManager* s = current();
    return s ? s->playAtDouble(name, x, y, z) : 0;
}

int32_t CEngineSfxManager::playAt(const char* name, float x, float y, float z)
{
    MURO::CSfxManager* s = current();
    return s ? s->playAt(name, x, y, z) : 0;
}

int32_t CEngineSfxManager::play(const char* name)
{
    MURO::CSfxManager* s = current();
    return s ? s->play(name) : 0;
}

bool CEngineSfxManager::preload(const char* name)
{
    MURO::CSfxManager* s = current();
    return s ? s->preload(name) : false;
}

bool CEngineSfxManager::unload(const char* name, int32_t stop)
{
    MURO::CSfxManager* s = current();
    return s ? s->unload(name, stop) : false;
}

void CEngineSfxManager::stopEverything()
{
    if (MURO::CSfxManager* s = current()) s->stopEverything();
}

bool CEngineSfxManager::setPlayFrame(int32_t handle, uint32_t frame)
{
    MURO::CSfxManager* s = current();
    return s ? s->setPlayFrame(handle, frame) : false;
}

void CEngineSfxManager::setDirectionDouble(int32_t handle, double x, double y, double z)
{
    if (MURO::CSfxManager* s = current()) s->setDirectionDouble(handle, x, y, z);
}

bool CEngineSfxManager::setDirection(int32_t handle, float x, float y, float z)
{
    MURO::CSfxManager* s = current();
    return s ? s->setDirection(handle, x, y, z) : false;
}

void CEngineSfxManager::setVelocityDouble(int32_t handle, double x, double y, double z)
{
    if (MURO::CSfxManager* s = current()) s->setVelocityDouble(handle, x, y, z);
}

bool CEngineSfxManager::setVelocity(int32_t handle, float x, float y, float z)
{
    MURO::CSfxManager* s = current();
    return s ? s->setVelocity(handle, x, y, z) : false;
}

void CEngineSfxManager::setEffectsVolume(float volume)
{
    if (MURO::CSfxManager* s = current()) s->setEffectsVolume(volume);
}

bool CEngineSfxManager::setVolume(int32_t handle, float volume)
{
    MURO::CSfxManager* s = current();
    return s ? s->setVolume(handle, volume) : false;
}

void CEngineSfxManager::setVolumeByTag1(int32_t value, float volume)
{
    if (MURO::CSfxManager* s = current()) s->setVolumeByTag1(value, volume);
}

void CEngineSfxManager::setVolumeByTag2(int32_t value, float volume)
{
    if (MURO::CSfxManager* s = current()) s->setVolumeByTag2(value, volume);
}

bool CEngineSfxManager::setPitch(int32_t handle, float pitch, float seconds)
{
    MURO::CSfxManager* s = current();
    return s ? s->setPitch(handle, pitch, seconds) : false;
}

bool CEngineSfxManager::setPitchOverFrame(int32_t handle, float pitch)
{
    MURO::CSfxManager* s = current();
    return s ? s->setPitchOverFrame(handle, pitch) : false;
}

void CEngineSfxManager::setRolloffDouble(int32_t handle, double factor)
{
    if (MURO::CSfxManager* s = current()) s->setRolloffDouble(handle, factor);
}

bool CEngineSfxManager::setRolloff(int32_t handle, float factor)
{
    MURO::CSfxManager* s = current();
    return s ? s->setRolloff(handle, factor) : false;
}

bool CEngineSfxManager::setDuck(int32_t handle, float factor)
{
    MURO::CSfxManager* s = current();
    return s ? s->setDuck(handle, factor) : false;
}

bool CEngineSfxManager::setEndCallback(int32_t handle, MURO::SoundEndCallback callback)
{
    MURO::CSfxManager* s = current();
    return s ? s->setEndCallback(handle, callback) : false;
}

bool CEngineSfxManager::setStartDelay(int32_t handle, float seconds)
{
    MURO::CSfxManager* s = current();
    return s ? s->setStartDelay(handle, seconds) : false;
}

float CEngineSfxManager::getDuration(int32_t handle)
{
    MURO::CSfxManager* s = current();
    return s ? s->getDuration(handle) : 0.0f;
}

// A sound at its start has played 0 seconds, so the lack of a system is told apart by -1.
float CEngineSfxManager::getPlayTime(int32_t handle)
{
    MURO::CSfxManager* s = current();
    return s ? s->getPlayTime(handle) : -1.0f;
}

int32_t CEngineSfxManager::getPlayFrame(int32_t handle)
{
    MURO::CSfxManager* s = current();
    return s ? s->getPlayFrame(handle) : -1;
}

bool CEngineSfxManager::setTags(int32_t handle, int32_t tag1, int32_t tag2)
{
    MURO::CSfxManager* s = current();
    return s ? s->setTags(handle, tag1, tag2) : false;
}

bool CEngineSfxManager::setTag1(int32_t handle, int32_t tag1)
{
    MURO::CSfxManager* s = current();
    return s ? s->setTag1(handle, tag1) : false;
}

bool CEngineSfxManager::setTag2(int32_t handle, int32_t tag2)
{
    MURO::CSfxManager* s = current();
    return s ? s->setTag2(handle, tag2) : false;
}

// Either pointer may be null: forgetEnded and setPosition pass two nulls just to learn whether the
// voice is alive.
bool CEngineSfxManager::getTags(int32_t handle, int32_t* tag1, int32_t* tag2)
{
    MURO::CSfxManager* s = current();
    return s ? s->getTags(handle, tag1, tag2) : false;
}

bool CEngineSfxManager::setFlags(int32_t handle, int32_t bits)
{
    MURO::CSfxManager* s = current();
    return s ? s->setFlags(handle, bits) : false;
}

bool CEngineSfxManager::clearFlags(int32_t handle, int32_t bits)
{
    MURO::CSfxManager* s = current();
    return s ? s->clearFlags(handle, bits) : false;
}

// Without a system the result is false and none of the outputs is written, so test it before
// reading them.
bool CEngineSfxManager::getSampleInfo(int32_t handle, int32_t* bits, int32_t* frames, int32_t* bytes, int32_t* rate, int32_t* loopMode, int32_t* loopStart, int32_t* loopEnd)
{
    MURO::CSfxManager* s = current();
    return s ? s->getSampleInfo(handle, bits, frames, bytes, rate, loopMode, loopStart, loopEnd) : false;
}

// Null when there is no system, so test it before use. unlockVoice with the same handle is the
// counterpart.
MURO::SVoice* CEngineSfxManager::lockVoice(int32_t handle)
{
    MURO::CSfxManager* s = current();
    return s ? s->lockVoice(handle) : nullptr;
}

void CEngineSfxManager::unlockVoice(int32_t handle)
{
    if (MURO::CSfxManager* s = current()) s->unlockVoice(handle);
}

void CEngineSfxManager::stopAll()
{
    if (MURO::CSfxManager* s = current()) s->stopAll();
}

void CEngineSfxManager::pause()
{
    if (MURO::CSfxManager* s = current()) s->pause();
}

void CEngineSfxManager::resume()
{
    if (MURO::CSfxManager* s = current()) s->resume();
}

void CEngineSfxManager::setMute(int32_t on)
{
    if (MURO::CSfxManager* s = current()) s->setMute(on);
}

bool CEngineSfxManager::isMuted()
{
    MURO::CSfxManager* s = current();
    return s ? s->isMuted() : false;
}

bool CEngineSfxManager::isDeviceAvailable()
{
    MURO::CSfxManager* s = current();
    return s ? s->isDeviceAvailable() : false;
}

// lock and unlock each look up the current system, so it must not change between the two, or the
// unlock reaches a different one.
void CEngineSfxManager::lock()
{
    if (MURO::CSfxManager* s = current()) s->lock();
}

void CEngineSfxManager::unlock()
{
    if (MURO::CSfxManager* s = current()) s->unlock();
}

// Passes library coordinates straight on and leaves mListener and the voices alone. The next
// setListenerPositionDouble puts the library's listener back at its origin, so the two calls do
// not mix.
void CEngineSfxManager::setListenerPosition(float x, float y, float z)
{
    if (MURO::CSfxManager* s = current()) s->setListenerPosition(x, y, z);
}

void CEngineSfxManager::setListenerOrientation(float a1, float a2, float a3)
{
    if (MURO::CSfxManager* s = current()) s->setListenerOrientation(a1, a2, a3);
}

void CEngineSfxManager::setListenerVelocity(float x, float y, float z)
{
    if (MURO::CSfxManager* s = current()) s->setListenerVelocity(x, y, z);
}

void CEngineSfxManager::setMaxDistance(float distance)
{
    if (MURO::CSfxManager* s = current()) s->setMaxDistance(distance);
}

int32_t CEngineSfxManager::loadSettings(const char* fileName, const char* section)
{
    MURO::CSfxManager* s = current();
    return s ? s->loadSettings(fileName, section) : 0;
}

void CEngineSfxManager::saveSettings(const char* fileName, const char* section)
{
    if (MURO::CSfxManager* s = current()) s->saveSettings(fileName, section);
}

void CEngineSfxManager::configure()
{
    if (MURO::CSfxManager* s = current()) s->configure();
}

void CEngineSfxManager::setMusicVolume(float volume)
{
    if (MURO::CSfxManager* s = current()) s->setMusicVolume(volume);
}

float CEngineSfxManager::getMusicVolume()
{
    MURO::CSfxManager* s = current();
    return s ? s->getMusicVolume() : 0.0f;
}

float CEngineSfxManager::getEffectsVolume()
{
    MURO::CSfxManager* s = current();
    return s ? s->getEffectsVolume() : 0.0f;
}

void CEngineSfxManager::setModMusicEnabled(int32_t on)
{
    if (MURO::CSfxManager* s = current()) s->setModMusicEnabled(on);
}

bool CEngineSfxManager::isModMusicEnabled()
{
    MURO::CSfxManager* s = current();
    return s ? s->isModMusicEnabled() : false;
}

// Reaches the system's own categories. The switches that IsSoundOn tests are in mCategories and
// are changed neither by this nor by enableCategory.
void CEngineSfxManager::enableAllCategories(int32_t on)
{
    if (MURO::CSfxManager* s = current()) s->enableAllCategories(on);
}

bool CEngineSfxManager::anyCategoryEnabled()
{
    MURO::CSfxManager* s = current();
    return s ? s->anyCategoryEnabled() : false;
}

void CEngineSfxManager::enableCategory(int32_t index, int32_t on)
{
    if (MURO::CSfxManager* s = current()) s->enableCategory(index, on);
}

bool CEngineSfxManager::isCategoryEnabled(int32_t index)
{
    MURO::CSfxManager* s = current();
    return s ? s->isCategoryEnabled(index) : false;
}

void CEngineSfxManager::setRedBookEnabled(int32_t on)
{
    if (MURO::CSfxManager* s = current()) s->setRedBookEnabled(on);
}

bool CEngineSfxManager::isRedBookEnabled()
{
    MURO::CSfxManager* s = current();
    return s ? s->isRedBookEnabled() : false;
}

bool CEngineSfxManager::setSpeakerConfig(int32_t code)
{
    MURO::CSfxManager* s = current();
    return s ? s->setSpeakerConfig(code) : false;
}

int32_t CEngineSfxManager::getSpeakerConfig()
{
    MURO::CSfxManager* s = current();
    return s ? s->getSpeakerConfig() : 0;
}

bool CEngineSfxManager::setOutputRate(int32_t code)
{
    MURO::CSfxManager* s = current();
    return s ? s->setOutputRate(code) : false;
}

int32_t CEngineSfxManager::getOutputRate()
{
    MURO::CSfxManager* s = current();
    return s ? s->getOutputRate() : 0;
}

bool CEngineSfxManager::setOutputBits(int32_t code)
{
    MURO::CSfxManager* s = current();
    return s ? s->setOutputBits(code) : false;
}

bool CEngineSfxManager::getOutputBits()
{
    MURO::CSfxManager* s = current();
    return s ? s->getOutputBits() : false;
}

int32_t CEngineSfxManager::getDeviceCount()
{
    MURO::CSfxManager* s = current();
    return s ? s->getDeviceCount() : 0;
}

// With no system the index is ignored and out becomes an empty string, so it needs room for at
// least one character or must be null.
char* CEngineSfxManager::getDeviceName(char* out, int32_t index)
{
    if (MURO::CSfxManager* s = current()) return s->getDeviceName(out, index);
    return emptyName(out);
}

bool CEngineSfxManager::selectDeviceByName(const char* name)
{
    MURO::CSfxManager* s = current();
    return s ? s->selectDeviceByName(name) : false;
}

bool CEngineSfxManager::selectDevice(int32_t index)
{
    MURO::CSfxManager* s = current();
    return s ? s->selectDevice(index) : false;
}

// The answer without a system is -1, so it cannot be taken for index 0.
int32_t CEngineSfxManager::getCurrentDeviceIndex()
{
    MURO::CSfxManager* s = current();
    return s ? s->getCurrentDeviceIndex() : -1;
}

char* CEngineSfxManager::getCurrentDeviceName(char* out)
{
    if (MURO::CSfxManager* s = current()) return s->getCurrentDeviceName(out);
    return emptyName(out);
}

// Both ends are given as track, minute, second and frame, the start first. All eight share one
// type, so the compiler will not notice a swapped pair.
bool CEngineSfxManager::startRedBook(int32_t fromTrack, int32_t fromMinute, int32_t fromSecond, int32_t fromFrame, int32_t toTrack, int32_t toMinute, int32_t toSecond, int32_t toFrame)
{
    MURO::CSfxManager* s = current();
    return s ? s->startRedBook(fromTrack, fromMinute, fromSecond, fromFrame, toTrack, toMinute, toSecond, toFrame) : false;
}

int32_t CEngineSfxManager::getRedBookPosition(int32_t* track, int32_t* minute, int32_t* second, int32_t* frame)
{
    MURO::CSfxManager* s = current();
    return s ? s->getRedBookPosition(track, minute, second, frame) : 0;
}

bool CEngineSfxManager::stopRedBook()
{
    MURO::CSfxManager* s = current();
    return s ? s->stopRedBook() : false;
}

int32_t CEngineSfxManager::getRedBookTrack()
{
    MURO::CSfxManager* s = current();
    return s ? s->getRedBookTrack() : 0;
}

int32_t CEngineSfxManager::getRedBookTrackCount()
{
    MURO::CSfxManager* s = current();
    return s ? s->getRedBookTrackCount() : 0;
}

int32_t CEngineSfxManager::getRedBookTrackType(int32_t track)
{
    MURO::CSfxManager* s = current();
    return s ? s->getRedBookTrackType(track) : 0;
}

// Nothing is returned to show that there is no system; the eight outputs then keep what they held,
// so set them before the call.
void CEngineSfxManager::getPoolStats(int32_t* blocks, int32_t* bytes, int32_t* freeBlocks, int32_t* freeBytes, int32_t* lockedBlocks, int32_t* lockedBytes, int32_t* cachedBlocks, int32_t* cachedBytes)
{
    if (MURO::CSfxManager* s = current()) s->getPoolStats(blocks, bytes, freeBlocks, freeBytes, lockedBlocks, lockedBytes, cachedBlocks, cachedBytes);
}
