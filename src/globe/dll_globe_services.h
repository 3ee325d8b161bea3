#pragma once
// The add-on services on the ground: its elevation and its surface normal
// anywhere on the globe, loaded tile or not.
void installDLLGlobeServices();
