#pragma once
// The simulator's phrase dictionary: the dictionary that also knows the
// current values of the simulation (wind, altimeter, frequency ...) and fills
// the symbol of a variable with the spoken form of its value when a phrase
// speaks it.
#include "atc/phrases/phrase_dictionary.h"

class CZavPhrases : public CPhraseDictionary {
public:
    CZavPhrases() = default;
};
