#pragma once
// Joins the sky to the situation: its lighting update sets the sky's time,
// its loading reads the sky's art and star catalogue, and its file list
// takes the sky's files; the effects (particles, shadows, reflections)
// are installed with it.
void installSkyHooks();
