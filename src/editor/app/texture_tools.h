#pragma once
// Installs the texture and palette tools: the shape editor's texture cram
// (main-menu entry Q) and the palette manager's use of the sky.
void installTextureTools();
