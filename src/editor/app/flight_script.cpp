/*
 * Turns the text of a key script into a list of held keys, each with a span of frames and the id
 * of a key table function. A line is trimmed and cut at its first blank; the left part is parsed
 * as frames, the rest is looked up in gDefaultKeys. The first line that fails either step ends the
 * reading with a message, so a caller should use the keys only after a true result.
 */
#include "editor/app/flight_script.h"

#include "shell/controls/default_key_table.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace {

// No frame count a script can wait for.
constexpr long kLastScriptFrame = 100000000;

// A whole decimal number from the text; false for anything else.
bool wholeNumber(const std::string& text, long low, long high, long& value)
{
    // Checked before strtol, which by itself would take leading blanks and a sign, such as "+5".
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    value = std::strtol(text.c_str(), nullptr, 10);
    return errno == 0 && value >= low && value <= high;
}

std::string trimmedScriptText(const std::string& text)
{
    // The script is opened in binary, so the CR of a CR LF line end arrives here and is cut off
    // with the blanks.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "<frame>" or "<first>-<last>".
bool scriptFrames(const std::string& text, SScriptKey& key)
{
    // "100-250" holds from frame 100 to 250. The first number is the lower bound of the second, so
    // "250-100" is refused and "5-5" is one frame.
    const size_t dash = text.find('-');
    long first = 0;
    long last = 0;
    if (dash == std::string::npos) {
        if (!wholeNumber(text, 1, kLastScriptFrame, first)) return false;
        last = first;
    } else if (!wholeNumber(text.substr(0, dash), 1, kLastScriptFrame, first) ||
               !wholeNumber(text.substr(dash + 1), first, kLastScriptFrame, last)) {
        return false;
    }
    key.firstFrame = static_cast<int32_t>(first);
    key.lastFrame = static_cast<int32_t>(last);
    return true;
}

}  // namespace

uint32_t findKeyFunction(const std::string& name, std::string* tableName)
{
    for (const SDefaultKey& key : gDefaultKeys) {
        // Four characters are tried as an id and as a name; the first entry matching either wins.
        const bool byId = name.size() == 4 && STag::fromChars(name.c_str()) == key.id;
        if (!byId && strcasecmp(name.c_str(), key.name) != 0) continue;
        if (tableName) *tableName = key.name;
        return key.id;
    }
    return 0;
}

bool readKeyScript(const std::string& path, std::vector<SScriptKey>& keys, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "zavedit: cannot read the key script " + path;
        return false;
    }
    keys.clear();
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        const std::string text = trimmedScriptText(line);
        if (text.empty() || text[0] == '#') continue;
        const size_t blank = text.find_first_of(" \t");
        SScriptKey key;
        // For "120-180 Throttle Up" the name keeps its inner blank, as the cut is at the first
        // one.
        const bool framed = blank != std::string::npos && scriptFrames(text.substr(0, blank), key);
        const std::string name = framed ? trimmedScriptText(text.substr(blank)) : std::string();
        key.function = framed ? findKeyFunction(name, &key.name) : 0;
        if (key.function == 0) {
            error = "zavedit: " + path + " line " + std::to_string(number) + ": \"" + text +
                "\" is no \"<frame> <key>\" of the key table";
            return false;
        }
        keys.push_back(std::move(key));
    }
    // getline stops alike at the end of the file and on a read error; bad() tells them apart.
    if (file.bad()) {
        error = "zavedit: cannot read the key script " + path;
        return false;
    }
    return true;
}
