#pragma once
// zavedit's own command-line options, read before the engine takes the rest
// of the words: "/frames:<n>" ends the program after n idle passes and
// "/shot:<file>" then saves the last frame (a PNG when the name ends in
// ".png", else a TGA). "/fly" flies from the edit position on the ground,
// "/fly:<h>" h ft over it, and "/keys:<file>" presses the keys of a key
// script in that flight (flight_script.h). Each option is a word
// "/name:value"; a value the option cannot take is refused before anything
// starts.
#include "editor/app/flight_script.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SEditorRunOptions {
    // 0: the frame loop runs until the user quits.
    long frameLimit = 0;
    std::string shotFile;
    bool fly = false;
    // Feet over the edit object; none: on the ground.
    std::optional<int32_t> flightHeight;
    std::string keysFile;
    std::vector<SScriptKey> keys;
};

// The value of "/frames:" as typed: a whole number of frames, 1 or more
// (digits only, no sign, no spaces, small enough for a long). False for
// anything else, with `frames` unchanged.
bool parseFrameLimit(std::string_view value, long& frames);

// Takes zavedit's own options out of `words` into `options`, leaving the
// other words in their order. False when an option's value is refused; then
// `error` says which word and why ("/frames:abc: ...") and `words` is as
// given.
bool takeEditorRunOptions(std::vector<std::string>& words, SEditorRunOptions& options, std::string& error);
