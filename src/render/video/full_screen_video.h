#pragma once
// Full-screen video: in a full-screen video mode the engine takes the display
// for itself, draws into the locked back buffer of a flip chain and flips it
// to the screen once a frame. The chain lives in the main window (an SDL
// full-screen window with a streaming texture, platform/video_window.h).
// While the renderer library draws, every operation here hands over to it.
//
// Each frame in this mode runs lockBackBuffer, the drawing, unlockBackBuffer
// and flipScreen; between the lock and the unlock the frame buffer's row
// table points into the back buffer.
#include <cstdint>

// True while a full-screen video mode uses this layer (the video modes set
// it); the frame buffer's lock then goes to the back buffer.
extern bool gDirectDrawInUse;

// Opens the display layer and installs the frame buffer's full-screen hooks:
// 1 when the display can be had, else 0.
int createDirectDraw();
// Gives back the display layer createDirectDraw opened (the program's exit).
void releaseDirectDraw();
// The mode startDirectDraw switches to (pixels, bits a pixel).
void setDirectDrawMode(int32_t width, int32_t height, int32_t bitsPerPixel);
// Takes the display in the requested mode: 1 on success; 0 leaves the display
// in the desktop mode.
int startDirectDraw();
// Gives the display back (a frame still open is closed first) and shows the
// cursor again.
void stopDirectDraw();
void releaseSurfaces();
// Points the frame buffer's rows into the back buffer; 1, or raises "Cannot
// lock back buffer".
int lockBackBuffer();
void unlockBackBuffer();
// Shows the back buffer (not while a frame is open); 1.
int flipScreen();
// Gives an 8-bit chain the engine palette: 1 on success or when there is
// nothing to do, 0 on failure.
int setDirectDrawPalette();

// State, for the video modes and the tests.
bool backBufferLocked();
bool directDrawFrameOpen();
bool hasPrimarySurface();
bool hasDirectDrawPalette();
int32_t directDrawWidth();
int32_t directDrawHeight();
int32_t directDrawBitsPerPixel();
