#pragma once
// The situation's globe: fills the kGlobe entry of the service table (the
// situation makes, starts, resets and ends a CGlobe, published as gGlobe)
// and the globe's calls of the situation (the camera object's position, the
// nearby lists) and of the frame and the situation file (display flags, the
// tiles around the viewer).

void installGlobeService();
