/*
 * Sorts each word into switch or plain text in parse and stores it in ParseParam, which a subclass
 * may override; a later word replaces an earlier one of its kind.
 */
#include "shell/startup/command_line.h"

#include <cstring>

void CVRKCommandLineInfo::ParseParam(const char* text, bool isSwitch, bool /*isLast*/)
{
    if (!isSwitch) {
        fileName = text;
        shellCommand = kShellFileOpen;
        return;
    }
    if ((text[0] == 'J' || text[0] == 'j') && text[1] == ':') {
        mode = kModeJoin;
        parameterPresent = 1;
        // "J:abc" stores "abc"; a bare "J:" stores an empty parameter that still counts as
        // present.
        parameter.assign(text + 2, strnlen(text + 2, 31));
        return;
    }
    if (std::strcmp(text, "H") == 0 || std::strcmp(text, "h") == 0) mode = kModeHelp;
}

void CVRKCommandLineInfo::parse(const std::vector<std::string>& words)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        bool isLast = i + 1 == words.size();
        bool isSwitch = !word.empty() && (word[0] == '/' || word[0] == '-');
        ParseParam(isSwitch ? word.c_str() + 1 : word.c_str(), isSwitch, isLast);
    }
}
