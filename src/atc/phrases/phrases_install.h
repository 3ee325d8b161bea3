#pragma once
// The phrase dictionary's entries: the situation's phrases service (which
// publishes gPhrases), the load of the speaker list at each situation load
// and the list of phrase files for the archive builder.
void installPhrases();
