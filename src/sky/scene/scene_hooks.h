#pragma once
// Installs the scene weather into the situation (its service, its frame
// steps, the light's questions), the globe (overcast and polygon counting)
// and the object factory (the two cloud model classes).
void installSceneWeather();
