#pragma once
// Joins the weather to the situation and the simulated objects: the
// situation's weather service makes the global weather (gWeather), its frame
// advances the objects' weather timers, leaving slew refreshes them, and
// situation files load and keep the weather ('wtrf', 'wthr'); every
// simulated object gets a CObjectWeatherData of the global weather, and a
// vehicle's icing check reads the clouds and precipitation there.
void installWeatherHooks();
