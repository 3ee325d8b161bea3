#pragma once
// The situation's moving map: fills the kMapViewer entry of the service
// table with a CMapViewer. Without its icon sets the program goes on without
// a moving map, and says why on the error stream.

void installMapViewerService();
