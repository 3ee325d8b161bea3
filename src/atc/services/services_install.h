#pragma once
// The airport and en-route services: their creators for restored goal trees
// and the makers the root goal spawns them with, by facility type bit.
void installATCServices();
