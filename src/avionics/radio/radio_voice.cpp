// The spoken side of a radio: a transmission's wave files joined into one
// voice that the sound library plays from memory, and its text in the
// scrolling ATC window.
#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "avionics/radio/radio.h"
#include "avionics/radio/radio_hooks.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/file_ptr.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/library/sample_cache.h"
#include "sound/library/wave_reader.h"

namespace {

using FileHandle = platform::FilePtr;

// The voice's flag word: all but the low three bits kept, those set.
constexpr int32_t kVoiceFlags = 7;

} // namespace

std::string CRadio::UnspokenText(const CRadioTransmission& transmission)
{
    if (!(transmission.timer > 0.0f) || transmission.duration == 0.0f) return transmission.text;
    const double ratio = static_cast<double>(transmission.timer) / transmission.duration;
    if (!(ratio < 1.0)) return std::string();
    // A negative duration would give a negative ratio: the whole text.
    if (ratio <= 0.0) return transmission.text;
    return transmission.GetTextFrom(static_cast<int32_t>(transmission.GetTextLength() * ratio));
}

void CRadio::PlayTransmission(CRadioTransmission* transmission)
{
    if (gRadioSoundHooks.isRadioSoundOn && !gRadioSoundHooks.isRadioSoundOn()) return;
    if (!CheckOnce(transmission != nullptr, "transmission != NULL", ZAV_SOURCE_FILE, __LINE__)) return;
    // The mixer may still read the buffer: the voice stops and its
    // registration goes before the buffer is touched, and every
    // transmission starts in an empty one.
    ReleaseVoice();

    std::vector<uint8_t> joined;
    int32_t bits = 0;
    int32_t rate = 0;
    int64_t total = 0;
    // A voice longer than the sound library counts, or no memory for it: the
    // transmission is not played.
    bool playable = true;
    forEachTransmissionWave(transmission->waves, [&](const std::string& name) {
        if (!playable) return;
        // Names come from ATC data: they stay inside the folder "sound".
        FileHandle file(openTransmissionWave(name.c_str()));
        if (!file)
            raiseExceptionF(gMsgInternalError, ZAV_SOURCE_FILE, __LINE__, "Can't open radio transmission wav file %s",
                name.c_str());
        const long start = std::ftell(file.get());
        MURO::SWaveHeader header;
        if (start < 0 || start > INT32_MAX)
            raiseExceptionF(gMsgInternalError, ZAV_SOURCE_FILE, __LINE__, "Invalid radio transmission wav file %s",
                name.c_str());
        // The reader closes the file when it fails.
        if (MURO::readWaveHeader(file.get(), static_cast<int32_t>(start), header, name.c_str()) != MURO::kWaveOk) {
            file.release();
            raiseExceptionF(gMsgInternalError, ZAV_SOURCE_FILE, __LINE__, "Invalid radio transmission wav file %s",
                name.c_str());
        }
        if (bits == 0) {
            bits = header.bits;
            rate = header.rate;
        } else if (header.bits != bits || header.rate != rate) {
            VRK_RAISE("All radio transmission wavs don't have same format!", gMsgUnexpectedError);
        }
        const size_t bytes = static_cast<size_t>(header.frames) * static_cast<size_t>(header.bits / 8);
        const size_t at = joined.size();
        if (total + header.frames > INT32_MAX) {
            playable = false;
            return;
        }
        try {
            joined.resize(at + bytes);
        } catch (const std::bad_alloc&) {
            playable = false;
            return;
        }
        if (header.frames <= 0 || !MURO::readWaveData(file.get(), static_cast<int32_t>(start), header.dataOffset,
                                      header.bits, header.isSigned, header.frames, joined.data() + at))
            raiseExceptionF(gMsgInternalError, ZAV_SOURCE_FILE, __LINE__, "Can't read wav data from sound file %s",
                name.c_str());
        total += header.frames;
    });
    if (!playable) return;
    if (total <= 0 || rate <= 0) return;

    const float length = static_cast<float>(total) / static_cast<float>(rate);
    if (!(length > transmission->timer)) return;
    voiceBuffer = std::move(joined);
    std::snprintf(voiceName, sizeof voiceName, "radio%d.wav", radioId);
    // A format the library does not take (bits, a rate outside 4000 to
    // 60000 Hz) plays nothing.
    if (!MURO::defineSample(voiceName, bits, voiceBuffer.data(), static_cast<int32_t>(total), rate)) {
        voiceName[0] = '\0';
        voiceBuffer.clear();
        return;
    }
    voiceHandle = static_cast<uint32_t>(gSfxManager->play(voiceName));
    if (voiceHandle == 0) return;
    gSfxManager->setFlags(static_cast<int32_t>(voiceHandle), kVoiceFlags);
    const double frame = static_cast<double>(transmission->timer) * rate;
    if (frame > 0.0) gSfxManager->setPlayFrame(static_cast<int32_t>(voiceHandle), static_cast<uint32_t>(frame));
}

void CRadio::ShowTransmissionText(CRadioTransmission* transmission)
{
    if (!CheckOnce(transmission != nullptr, "transmission != NULL", ZAV_SOURCE_FILE, __LINE__)) return;
    if (transmissionWindow) {
        if (!gSituation || !gSituation->HasWindow(transmissionWindow)) {
            transmissionWindow = nullptr;
        } else if (gRadioATCHooks.windowFrequency &&
                   gRadioATCHooks.windowFrequency(transmissionWindow) != transmission->frequency) {
            gSituation->CloseWindow(transmissionWindow, true);
            transmissionWindow = nullptr;
        }
    }
    if (!transmissionWindow && showATCScrollingText && gSituation && gRadioATCHooks.createWindow) {
        transmissionWindow = gRadioATCHooks.createWindow(transmission->frequency);
        if (transmissionWindow) gSituation->AddWindow(transmissionWindow, true, false);
    }
    if (!transmissionWindow || !gRadioATCHooks.showTransmission) return;
    CRadioTransmission copy(*transmission);
    copy.text = UnspokenText(*transmission);
    gRadioATCHooks.showTransmission(transmissionWindow, copy);
}

void CRadio::StopVoice()
{
    StopSound();
    if (!transmissionWindow) return;
    if (gSituation && gSituation->HasWindow(transmissionWindow)) {
        if (gRadioATCHooks.voiceStopped) gRadioATCHooks.voiceStopped(transmissionWindow);
    } else {
        transmissionWindow = nullptr;
    }
}

void CRadio::StopSound()
{
    if (voiceHandle != 0) gSfxManager->stop(static_cast<int32_t>(voiceHandle));
    voiceHandle = 0;
}

bool CRadio::IsVoicePlaying() const
{
    return voiceHandle != 0 && gSfxManager->isPlaying(static_cast<int32_t>(voiceHandle));
}

void CRadio::ReleaseVoice()
{
    StopSound();
    if (voiceName[0] != '\0') MURO::unloadSample(voiceName, true);
    voiceName[0] = '\0';
    voiceBuffer.clear();
    voiceBuffer.shrink_to_fit();
}
