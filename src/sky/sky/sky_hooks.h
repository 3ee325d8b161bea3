#pragma once
// Joins the sky to the situation: its lighting update sets the sky's time
// and its start reads the star catalogue.
void installSkyHooks();
