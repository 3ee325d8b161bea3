#pragma once
// The sample folder's ATC speech: four voices (the controllers' "atc", the
// user's "user", the ATIS broadcast's "atis" and the AI pilots' "pilot", in
// this order in data\speakers.txt), each reading the same fragments (digits,
// letters, the phonetic alphabet, the words of altitudes, directions,
// services and weather) by one silent wave, sound\sample.wav; the
// controllers' and pilots' grammar data\atcgram.txt with every phrase the
// services, the messages and the AI pilot say, and the broadcast's grammar
// data\atisgram.txt. The phrases read as a controller or pilot would say
// them: "SMP Tower, N1AI, ready for takeoff".

// Writes the files into "Data" and "Sound" of the current folder; false when
// one cannot be written.
bool writeSampleSpeech();
