#include "shell/startup/sample_speech.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/path.h"

namespace {

// The controllers' and pilots' phrases. Every message opens with a call-sign
// header (970 and 980 the controller's, 950 and 900 the pilot's) and each
// phrase after it begins with its own ", ", so that the phrases of one
// message read as one sentence. A read-back is the pilot's header, 1160
// "roger" and the phrases that read the message's items back.
constexpr const char* kATCGrammar = R"(# Sample ATC grammar: phrase number, then the rule.
970 $acid $heavy "," $site $service
980 $acid $heavy
950 $site $service "," $acid
900 $acid
1000 ", service terminated"
1010 ", loud and clear"
1020 ", altimeter" $altimeter
1030 ", how do you read"
1040 ", say again"
1060 ", good day"
1070 ", squawk" $squawk_code
1071 ", squawk" $squawk_code
1080 ", negative"
1100 ", turn left heading" $heading
1110 ", turn right heading" $heading
1116 ", fly heading" $heading
1117 ", heading" $heading
1120 ", wind" $wind_heading " at" $wind_speed
1125 ", wind calm"
1130 ", wind" $wind_heading " at" $wind_speed " gusting" $gust_speed
1140 ", radar contact"
1160 ", roger"
2000 ", request the altimeter setting"
2010 ", radio check"
2030 ", request taxi to the active runway"
2040 ", request taxi to the terminal"
2500 ", hold position"
2501 ", holding position"
2510 ", contact" $site $service $frequency
2511 ", contact" $service $frequency
2520 ", taxi to runway" $runway
2521 ", taxi to runway" $runway
2530 ", taxi to the terminal, follow the arrows"
2531 ", taxi to the terminal"
2540 ", taxi clear of the active runway"
2541 ", clearing the active runway"
3000 ", request approach for landing"
3005 ", ready for takeoff"
3010 ", request transit through your airspace"
3020 ", request vectors to" $airport
3030 ", entering downwind"
3040 ", turning base"
3050 ", on final"
3060 ", cancel the approach"
3070 ", make left traffic"
3080 ", make right traffic"
3500 ", cleared for takeoff"
3501 ", cleared for takeoff"
3520 ", transit approved, squawk" $squawk_code
3521 ", transit approved, squawk" $squawk_code
3530 ", cleared for the approach runway" $runway
3540 ", go around"
3541 ", going around"
3560 ", cleared to land runway" $runway
3561 ", cleared to land runway" $runway
3570 ", extend downwind"
3590 ", missed approach"
3591 ", missed approach"
4000 ", request clearance to" $airport ", with information" $atis_code
4500 ", cleared as filed, climb and maintain" $altitude ", squawk" $squawk_code
4501 ", cleared as filed," $altitude ", squawk" $squawk_code
5000 ", request direct to the next waypoint"
5010 "," $distance " miles" $compass_direction " of the field," $altitude
5020 ", negative contact"
5030 ", traffic in sight"
5040 ", request flight following"
5050 ", request higher"
5060 ", request lower"
5500 ", traffic" $oclock " o'clock," $altitude
5501 ", looking for the traffic"
5530 ", maintain" $altitude
5540 ", climb and maintain" $altitude
5550 ", descend and maintain" $altitude
5551 ", maintain" $altitude
6000 ", request to open an IFR flight plan"
6010 ", request to open a VFR flight plan"
6020 ", request to close my IFR flight plan"
6030 ", request to close my VFR flight plan"
6040 ", request to extend my flight plan" $minutes " minutes"
6500 ", flight plan open, time" $time
6510 ", flight plan extended until" $time
6520 ", flight plan closed"
7510 ", you are" $distance " miles off course"
7511 ", correcting course"
7520 ", resume own navigation"
8000 ", clear of the active runway"
8010 ", departing the area"
8020 ", taking the active runway"
9000 ", request approach vectors"
eof
)";

// The broadcast's phrases, sentence by sentence after the header 1000.
constexpr const char* kATISGrammar = R"(# Sample ATIS grammar: phrase number, then the rule.
1000 $airport " information" $atis_code "," $zulu_time " zulu."
1010 " Wind" $wind_heading " at" $wind_speed "."
1020 " Wind" $wind_heading " at" $wind_speed " gusts" $gust_speed "."
1030 " Wind calm."
1040 " Visibility" $visibility "."
1060 " Scattered clouds at" $altitude "."
1070 " Few clouds at" $altitude "."
1080 " Ceiling" $altitude " broken."
1090 " Ceiling" $altitude " overcast."
1100 " Temperature" $temperature "."
1110 " Dewpoint" $dewpoint "."
1120 " Altimeter" $altimeter "."
1130 " Weather" $intensity $precipitation "."
1150 " Clearance"
1160 " on" $frequency
1170 "."
eof
)";

// One fragment: its number, the name code looks it up by, its text.
struct SSampleFragment {
    int32_t number;
    std::string name;
    std::string text;
};

// What the voices say. A value's pieces are joined without blanks, so a
// letter or a digit reads as itself ("N1AI", "118.30") and the words of a
// number carry their own digits ("3,000 feet", "900 feet", "FL180"). The
// facilities have the fixed numbers the facility and runway words are
// asked for by (tower 1760, clearance 1110, ground 1300, approach 1030,
// departure 1180, flight service 1580, centre 1090, multicom 2510; runway
// letters C 1080, L 1400, R 1605).
std::vector<SSampleFragment> sampleFragments()
{
    static const char* const kDigits[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight",
        "nine"};
    static const char* const kPhonetic[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
        "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo", "sierra", "tango",
        "uniform", "victor", "whiskey", "xray", "yankee", "zulu"};
    static const char* const kCompass[] = {"north", "northeast", "east", "southeast", "south", "southwest", "west",
        "northwest"};
    std::vector<SSampleFragment> fragments;
    for (int32_t i = 0; i < 10; ++i) fragments.push_back({100 + i, kDigits[i], std::to_string(i)});
    fragments.push_back({110, "minus", "-"});
    fragments.push_back({111, "point", "."});
    // The clock positions past nine.
    fragments.push_back({112, "ten", "10"});
    fragments.push_back({113, "eleven", "11"});
    fragments.push_back({114, "twelve", "12"});
    fragments.push_back({120, "thousand", ",000"});
    fragments.push_back({121, "hundred", "00"});
    fragments.push_back({122, "feet", "feet"});
    fragments.push_back({123, "flight level", "FL"});
    fragments.push_back({124, "heavy", "heavy"});
    for (int32_t i = 0; i < 26; ++i) {
        const std::string letter(1, static_cast<char>('A' + i));
        fragments.push_back({130 + i, letter, letter});
        fragments.push_back({160 + i, kPhonetic[i], letter});
    }
    for (int32_t i = 0; i < 8; ++i) fragments.push_back({190 + i, kCompass[i], kCompass[i]});
    fragments.push_back({200, "light", "light"});
    fragments.push_back({201, "moderate", "moderate"});
    fragments.push_back({202, "snow", "snow"});
    fragments.push_back({203, "rain", "rain"});
    fragments.push_back({204, "ATIS", "ATIS"});
    fragments.push_back({1760, "tower", "Tower"});
    fragments.push_back({1110, "clearance", "Clearance"});
    fragments.push_back({1300, "ground", "Ground"});
    fragments.push_back({1030, "approach", "Approach"});
    fragments.push_back({1180, "departure", "Departure"});
    fragments.push_back({1580, "radio", "Radio"});
    fragments.push_back({1090, "center", "Center"});
    fragments.push_back({2510, "traffic", "Traffic"});
    fragments.push_back({1080, "runway center", "C"});
    fragments.push_back({1400, "runway left", "L"});
    fragments.push_back({1605, "runway right", "R"});
    return fragments;
}

// A voice's fragment file: a text tagged stream of the speaker object.
std::string fragmentFile()
{
    std::string file = "<bgno>\r\n";
    for (const SSampleFragment& f : sampleFragments()) {
        file += "\t<frag>\r\n\t<bgno>\r\n\t\t<numb>\r\n\t\t" + std::to_string(f.number) +
                "\r\n\t\t<infl>\r\n\t\t2\r\n\t\t<iden>\r\n\t\t" + f.name + "\r\n\t\t<text>\r\n\t\t" + f.text +
                "\r\n\t\t<wave>\r\n\t\tsample.wav\r\n\t<endo>\r\n";
    }
    return file + "<endo>\r\n";
}

// One silent wave: a fifth of a second at 11025 Hz, 8-bit mono.
std::string silentWave()
{
    constexpr uint32_t kRate = 11025;
    constexpr uint32_t kSamples = 2205;
    std::string bytes;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<char>(v));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    bytes += "RIFF";
    u32(36 + kSamples);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate);  // bytes per second
    u16(1);      // block size
    u16(8);      // bits per sample
    bytes += "data";
    u32(kSamples);
    bytes.append(kSamples, static_cast<char>(0x80));
    return bytes;
}

// Lines as the program's text files have them: CR LF.
std::string withCarriageReturns(const char* text)
{
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') out += '\r';
        out += *c;
    }
    return out;
}

bool writeSpeechFile(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = platform::resolvePath(name);
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

bool writeSampleSpeech()
{
    // The user's voice second, as the running program has always found it.
    const char* const voices[][2] = {
        {"atc", "sample_atc.txt"}, {"user", "sample_user.txt"}, {"atis", "sample_atis.txt"}, {"pilot", "sample_pilot.txt"}};
    std::string speakers = "<bgno>\r\n";
    bool ok = true;
    const std::string fragments = fragmentFile();
    for (const auto& voice : voices) {
        speakers += std::string("\t<spkr>\r\n\t") + voice[0] + "\r\n\t" + voice[1] + "\r\n";
        ok = ok && writeSpeechFile(std::string("Data/") + voice[1], fragments);
    }
    ok = ok && writeSpeechFile("Data/speakers.txt", speakers + "<endo>\r\n");
    ok = ok && writeSpeechFile("Data/atcgram.txt", withCarriageReturns(kATCGrammar));
    ok = ok && writeSpeechFile("Data/atisgram.txt", withCarriageReturns(kATISGrammar));
    ok = ok && writeSpeechFile("Sound/sample.wav", silentWave());
    return ok;
}
