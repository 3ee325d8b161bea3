#pragma once
// Joins the sky to the situation: its lighting update sets the sky's time.
void installSkyHooks();
