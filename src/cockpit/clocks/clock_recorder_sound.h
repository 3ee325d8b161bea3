#pragma once
// The sound rows the Malibu clock's voice recorder needs: free, register and
// play a named sound made of raw samples, and drive the microphone capture.
// The engine's rows are the default; tests put a recorder of their own in
// gClockRecorderSound.
#include <cstdint>

class CClockRecorderSound {
public:
    virtual ~CClockRecorderSound() = default;
    // Stops (stop 1) and frees the named sound; 0 when there is none.
    virtual int FreeSound(const char* name, int32_t stop) = 0;
    // Registers the samples (not copied: they must outlive the sound) under
    // the name; 0 on bad arguments.
    virtual int CreateSoundFromSamples(const char* name, uint8_t* samples, int32_t count, int32_t bits,
        int32_t rate) = 0;
    virtual int StartSound(const char* name) = 0;
    virtual int SetCaptureFormat(int32_t bufferSize, int32_t rate, int32_t bits, int32_t channels) = 0;
    // Non-zero when the capture runs.
    virtual int StartCapture() = 0;
    virtual int StopCapture() = 0;
    virtual int IsCapturing() = 0;
    // The samples captured since the last read, in up to two pieces; 0 when
    // nothing is there or the capture does not run.
    virtual int ReadCapture(void** first, int32_t* firstCount, void** second, int32_t* secondCount) = 0;
    // Releases what the last read handed out.
    virtual int EndCaptureRead() = 0;
};

// The engine's sound manager and the mixer's capture.
CClockRecorderSound& engineClockRecorderSound();
// Never null.
extern CClockRecorderSound* gClockRecorderSound;
