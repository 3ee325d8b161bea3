/*
 * Turns a numbered grammar rule into the text to show and the wave names to play for one speaker.
 * Load reads the speaker list, where each entry brings a voice file of fragments and a grammar
 * chosen by speaker type. BuildPhrase then finds the rule by its id, parses it into specifiers and
 * expands them: fragments come from the speaker, literals from the rule itself, and variables from
 * mSymbols, which the SetSymbol methods fill. Speakers are addressed by index, so the list must be
 * loaded first, and loading again drops all earlier speakers and symbols.
 */
#include "atc/phrases/phrase_dictionary.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "platform/assertion.h"
#include "platform/path.h"

CZavPhrases* gPhrases = nullptr;
// Index of the user's voice among the loaded speakers, or -1 while there is none.
int32_t gUserSpeaker = -1;

namespace {

constexpr const char* kATCGrammar = "data\\atcgram.txt";
constexpr const char* kATISGrammar = "data\\atisgram.txt";

bool sameWithoutCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast matters: toupper is undefined for negative values, which a plain char above 127
        // can be.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void skipBlanks(std::string& text)
{
    size_t n = 0;
    while (n < text.size() && isBlank(text[n])) ++n;
    text.erase(0, n);
}

// Decimal digits at the front, taken off; a value beyond the 32-bit range
// stays at its largest value, and `overflow` tells so.
int32_t takeNumber(std::string& text, bool* overflow = nullptr)
{
    int64_t value = 0;
    bool over = false;
    size_t n = 0;
    while (n < text.size() && isDigit(text[n])) {
        value = value * 10 + (text[n] - '0');
        // Clamping at every digit keeps the next multiplication well inside 64 bits however long
        // the number is, and the remaining digits are still taken off. "2147483648" gives
        // 2147483647 and sets the overflow flag.
        if (value > INT32_MAX) {
            value = INT32_MAX;
            over = true;
        }
        ++n;
    }
    text.erase(0, n);
    if (overflow) *overflow = over;
    return static_cast<int32_t>(value);
}

bool startsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix simply compares unequal, so no length test is needed.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A check that failed: the caller goes on without the value.
void reportCheck(const char* check) { platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__); }

struct SUnitKeyword {
    const char* word;
    int32_t code;
};

// Spellings of one unit share a code, as "feet" and "ft" share 1. The comparison is exact in case,
// which is why "inhg" and "inHg" both have a row.
constexpr SUnitKeyword kUnitKeywords[] = {
    { "feet", 1 }, { "ft", 1 }, { "meters", 2 }, { "m", 2 }, { "inches", 3 }, { "in", 3 },
    { "centimeters", 4 }, { "cm", 4 }, { "fahrenheit", 7 }, { "f", 7 }, { "celcius", 8 }, { "c", 8 },
    { "nmi", 10 }, { "miles", 11 }, { "sm", 11 }, { "mph", 12 }, { "knots", 13 }, { "kt", 13 },
    { "mps", 14 }, { "kph", 15 }, { "fps", 16 }, { "fpm", 17 }, { "inhg", 19 }, { "inHg", 19 },
    { "millibars", 20 }, { "mb", 20 }, { "hectopascals", 21 }, { "hp", 21 }, { "psi", 22 },
};

} // namespace

// ---- fragments and speakers

int CPhraseFragment::ReadTag(STag tag, CStream& stream)
{
    VRKStr value;
    switch (tag.getCode()) {
    // Both tags hold a number and are parsed alike. In a text stream "-5" gives -5, "+5" gives 5
    // and a word without digits gives 0. Negating cannot overflow, because takeNumber stops at
    // 2147483647. The local number hides the member of that name, hence the this-> in the
    // assignment.
    case 'numb':
    case 'infl': {
        int32_t number = 0;
        if (stream.IsText()) {
            // Read as text so that a number beyond the 32-bit range stays at
            // the largest value instead of wrapping.
            stream.ReadString(value);
            std::string digits = value.getText();
            skipBlanks(digits);
            bool negative = !digits.empty() && digits[0] == '-';
            if (negative || (!digits.empty() && digits[0] == '+')) digits.erase(0, 1);
            number = takeNumber(digits);
            if (negative) number = -number;
        } else {
            stream.ReadInt(number);
        }
        (tag == 'numb' ? this->number : inflection) = number;
        return kTagHandled;
    }
    case 'iden':
        stream.ReadString(value);
        name = value.getText();
        return kTagHandled;
    case 'text':
        stream.ReadString(value);
        text = value.getText();
        return kTagHandled;
    case 'wave':
        stream.ReadString(value);
        wave = value.getText();
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CSpeaker::Load(const std::string& fileName, bool text)
{
    // The name comes from a data file: it must not leave the data folder,
    // whatever lies outside.
    std::unique_ptr<CKegFileStream> stream;
    if (platform::isConfinedName(fileName)) {
        const std::string path = "data\\" + fileName;
        stream = std::make_unique<CKegFileStream>("", path.c_str(), "rb", STag('frag'), false,
            text ? kTextStream : kBinaryStream);
    }
    // A name that is refused and a file that cannot be opened end in the same error.
    if (!stream || !stream->IsOpen())
        VRK_RAISE_F(gMsgInternalError, "Could not open file data\\%s", fileName.c_str());
    ReadObject(*stream, false);
}

int CSpeaker::ReadTag(STag tag, CStream& stream)
{
    if (tag == STag('frag')) {
        auto fragment = std::make_unique<CPhraseFragment>();
        fragment->ReadObject(stream, false);
        fragments.push_back(std::move(fragment));
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

// An exact match of number and inflection wins at once. Failing that, the first fragment with the
// right number is returned and flagged as a fallback, so the word is still spoken, only in another
// tone. The search ends at the tenth fragment of that number, so an exact match further on is not
// seen. An unknown number gives a null fragment.
SFragmentMatch CSpeaker::FindFragment(int32_t number, int32_t inflection) const
{
    const CPhraseFragment* candidate = nullptr;
    int candidates = 0;
    for (const auto& fragment : fragments) {
        if (fragment->number != number) continue;
        if (fragment->inflection == inflection) return { fragment.get(), false };
        if (!candidate) candidate = fragment.get();
        if (++candidates == 10) break;
    }
    if (candidate) return { candidate, true };
    return {};
}

// Names compare without case and the first match wins. The number is then used with any
// inflection, so one name serves all variants of a word.
int32_t CSpeaker::GetFragmentNumber(const std::string& fragmentName) const
{
    for (const auto& fragment : fragments) {
        if (sameWithoutCase(fragment->name, fragmentName)) return fragment->number;
    }
    return -1;
}

// ---- grammar files

void CVocabulary::Load(const std::string& fileName)
{
    rules.clear();
    std::string bytes;
    if (!kegReadWholeFile("", fileName.c_str(), bytes))
        VRK_RAISE_F(gMsgInternalError, "Could not open file %s", fileName.c_str());
    LoadText(bytes, fileName);
}

// A grammar is plain text with one rule to a line: a decimal id, one separator character, then the
// rule. Lines starting with '#' and lines that do not begin with a digit after blanks are passed
// over. Reading succeeds only by reaching a line that starts with "eof"; running out of bytes
// raises.
void CVocabulary::LoadText(const std::string& bytes, const std::string& fileName)
{
    rules.clear();
    size_t start = 0;
    int lines = 0;
    std::string missedEnd = "More than 10000 phrases. Must have missed eof in file";
    if (!fileName.empty()) missedEnd += " " + fileName;
    for (;;) {
        if (start >= bytes.size()) {
            // Without its end line the file is not a grammar.
            VRK_RAISE(missedEnd.c_str(), gMsgInternalError);
        }
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tested before blanks are skipped, so the end mark must stand in the first column.
        // Whatever follows it in the file is ignored.
        if (startsWith(line, "eof")) return;
        // Comments and blank lines count towards the limit too, the end line does not.
        if (++lines > CPhraseDictionary::kMaxGrammarLines) VRK_RAISE(missedEnd.c_str(), gMsgInternalError);
        if (!line.empty() && line[0] == '#') continue;
        skipBlanks(line);
        if (line.empty() || !isDigit(line[0])) continue;
        bool overflow = false;
        const int32_t id = takeNumber(line, &overflow);
        // An id beyond 32 bits would have been clamped to the largest value and could pass for a
        // real rule, so the line is dropped; so is id 0.
        if (overflow || id == 0) continue;
        // From "1030 (12,up)" this leaves the id 1030 and the text "(12,up)".
        if (!line.empty()) line.erase(0, 1); // the separator
        auto rule = std::make_unique<CPhraseRule>();
        rule->id = id;
        rule->text = std::move(line);
        rules.push_back(std::move(rule));
    }
}

// When an id occurs twice, the rule that comes first in the file is used.
const CPhraseRule* CVocabulary::FindRule(int32_t id) const
{
    for (const auto& rule : rules) {
        if (rule->id == id) return rule.get();
    }
    return nullptr;
}

// ---- the dictionary

CPhraseDictionary::~CPhraseDictionary() = default;

void CPhraseDictionary::Clear()
{
    for (CSpeaker& speaker : mSpeakers) speaker.fragments.clear();
    for (CVocabulary& vocabulary : mVocabularies) vocabulary.rules.clear();
    // The fixed slots keep their old names and types; the zero counts are what hides them, as all
    // lookups stop at the count.
    mSpeakerCount = 0;
    mVocabularyCount = 0;
    mSymbols.clear();
    // The user's voice is one of the speakers just dropped: a list that
    // fails to load must not leave it pointing at a speaker that is gone.
    gUserSpeaker = -1;
}

void CPhraseDictionary::Load(const std::string& fileName, bool text)
{
    // Comes before the file is opened, so a list that cannot be opened leaves the dictionary empty
    // and not with its former speakers.
    Clear();
    const bool whole = fileName.find('\\') != std::string::npos;
    CKegFileStream stream(whole ? "" : "data", fileName.c_str(), "rb", STag('rule'), false,
        text ? kTextStream : kBinaryStream);
    // A whole path already names its folder.
    if (!stream.IsOpen())
        VRK_RAISE_F(gMsgInternalError, "Could not open file .\\%s%s", whole ? "" : "data\\", fileName.c_str());
    try {
        ReadObject(stream, false);
    } catch (...) {
        // Half a list is no list: nothing of it, the user's voice least of
        // all, stays behind.
        Clear();
        throw;
    }
}

int CPhraseDictionary::ReadTag(STag tag, CStream& stream)
{
    if (tag != STag('spkr')) return CStreamableObject::ReadTag(tag, stream);
    VRKStr typeWord;
    VRKStr fileWord;
    // A list cut short inside an entry names no voice file: that is the
    // list's fault, not a voice file's.
    if (!stream.ReadString(typeWord) || !stream.ReadString(fileWord) || fileWord.getLength() == 0)
        VRK_RAISE_F(gMsgInternalError, "Speaker entry without a voice file in %s", stream.GetSourceName());
    const std::string word = typeWord.getText();
    const std::string fileName = fileWord.getText();

    int32_t type = kSpeakerATC;
    const char* grammar = kATCGrammar;
    // The user's voice is an ordinary pilot voice that is also remembered in gUserSpeaker, so
    // GetSpeakersOfType returns it among the pilots.
    const bool user = sameWithoutCase(word, "user");
    if (sameWithoutCase(word, "atc")) {
        type = kSpeakerATC;
    } else if (sameWithoutCase(word, "pilot") || user) {
        type = kSpeakerPilot;
    } else if (sameWithoutCase(word, "atis")) {
        type = kSpeakerATIS;
        grammar = kATISGrammar;
    } else {
        VRK_RAISE_F(gMsgInternalError, "Unknown speaker type: %s", word.c_str());
    }

    // Speakers of the same grammar share one vocabulary, read when the first of them appears. A
    // grammar that fails to load is not caught here and ends the whole list, unlike a damaged
    // voice file.
    int32_t vocabulary = FindVocabulary(grammar);
    if (vocabulary < 0) {
        if (mVocabularyCount >= kMaxVocabularies) VRK_RAISE("Too many vocabs", gMsgInternalError);
        vocabulary = mVocabularyCount;
        CVocabulary& slot = mVocabularies[vocabulary];
        slot.name = grammar;
        ++mVocabularyCount;
        slot.Load(grammar);
    }

    // Only counted speakers are searched, so a file whose voice failed to load is tried again if
    // it is listed a second time.
    if (FindSpeaker(fileName) >= 0) return kTagHandled; // the first entry of a file wins
    if (mSpeakerCount >= kMaxSpeakers) VRK_RAISE("Too many speakers", gMsgInternalError);
    const int32_t index = mSpeakerCount;
    CSpeaker& speaker = mSpeakers[index];
    speaker.fragments.clear();
    speaker.type = type;
    speaker.vocabulary = vocabulary;
    speaker.name = fileName;
    // A damaged voice costs that voice alone: it is told, naming its file,
    // and the list goes on with the others (a controller without a voice of
    // its own speaks in another of its grammar).
    try {
        speaker.Load(fileName, true);
    } catch (const VRK_BasicException& failure) {
        speaker.fragments.clear();
        std::fprintf(stderr, "Voice file data\\%s not read (%s); its speaker is left out\n", fileName.c_str(),
            failure.getMessage());
        // The entry counts as handled, so reading goes on. The speaker count has not moved, and
        // the next entry reuses this slot.
        return kTagHandled;
    }
    // Counted, and the user's, only once its fragments are read.
    ++mSpeakerCount;
    if (user) gUserSpeaker = index;
    return kTagHandled;
}

// Resolves nothing itself. ExpandSpecifiers does not read the result but looks the name up in
// mSymbols afterwards, so a resolver has to leave its value there.
bool CPhraseDictionary::ResolveVariable(int32_t, const std::string&, int32_t) { return false; }

bool CPhraseDictionary::CheckSpeaker(int32_t speaker) const
{
    if (speaker < 0 || speaker >= mSpeakerCount) {
        reportCheck("speaker >= 0 && speaker < speakerCount");
        return false;
    }
    const int32_t vocab = mSpeakers[speaker].vocabulary;
    if (vocab < 0 || vocab >= mVocabularyCount) {
        reportCheck("vocab >= 0 && vocab < vocabularyCount");
        return false;
    }
    return true;
}

// An invalid speaker or an unknown id leaves wave and text untouched. They are cleared only after
// the rule has been parsed, so a malformed rule that raises does not disturb them either.
void CPhraseDictionary::BuildPhrase(int32_t speaker, int32_t id, std::string& wave, std::string& text, bool fallback)
{
    if (!CheckSpeaker(speaker)) return;
    const CPhraseRule* rule = mVocabularies[mSpeakers[speaker].vocabulary].FindRule(id);
    if (!rule) return;
    CPhraseSpecifierList specifiers;
    ParseRule(rule->text, specifiers);
    wave.clear();
    text.clear();
    ExpandSpecifiers(speaker, specifiers, wave, text, false, fallback);
}

void CPhraseDictionary::AppendPhrase(int32_t speaker, int32_t id, std::string& wave, std::string& text, bool fallback)
{
    // BuildPhrase clears what it is given, so the phrase is built in strings of its own and then
    // added. An unknown id therefore appends nothing.
    std::string ownWave;
    std::string ownText;
    BuildPhrase(speaker, id, ownWave, ownText, fallback);
    wave += ownWave;
    text += ownText;
}

// Fills indexes in list order and stops at maximum, so the array needs room for that many; count
// tells how many were written.
void CPhraseDictionary::GetSpeakersOfType(int32_t type, int32_t* indexes, int32_t& count, int32_t maximum) const
{
    count = 0;
    for (int32_t i = 0; i < mSpeakerCount && count < maximum; ++i) {
        if (mSpeakers[i].type == type) indexes[count++] = i;
    }
}

int32_t CPhraseDictionary::FindVocabulary(const std::string& name) const
{
    for (int32_t i = 0; i < mVocabularyCount; ++i) {
        if (sameWithoutCase(mVocabularies[i].name, name)) return i;
    }
    return -1;
}

int32_t CPhraseDictionary::FindSpeaker(const std::string& name) const
{
    for (int32_t i = 0; i < mSpeakerCount; ++i) {
        if (sameWithoutCase(mSpeakers[i].name, name)) return i;
    }
    return -1;
}

// Symbol names are compared exactly, unlike the names of speakers and grammars, so "$Alt" and
// "$alt" are two variables.
CPhraseSymbol* CPhraseDictionary::FindSymbol(const std::string& name)
{
    for (auto& symbol : mSymbols) {
        if (symbol->name == name) return symbol.get();
    }
    return nullptr;
}

// Hands out the symbol emptied, so that setting a value replaces the earlier one instead of adding
// to it. The symbols are held through pointers, so the reference stays good when the list grows,
// until Clear drops them.
CPhraseSymbol& CPhraseDictionary::GetSymbol(const std::string& name)
{
    if (CPhraseSymbol* symbol = FindSymbol(name)) {
        symbol->specifiers.clear();
        return *symbol;
    }
    auto symbol = std::make_unique<CPhraseSymbol>();
    symbol->name = name;
    mSymbols.push_back(std::move(symbol));
    return *mSymbols.back();
}

// ---- the rule language

void CPhraseDictionary::ParseRule(const std::string& rule, CPhraseSpecifierList& specifiers)
{
    std::string text = rule;
    // The first character picks the parser, and each parser takes its own piece off the front of
    // text, which is what ends the loop. The rule (12,up) "," [$alt, ft] gives three specifiers: a
    // fragment, a literal and a variable with a unit. Words outside quotes are an error.
    while (!text.empty()) {
        const char c = text[0];
        if (isBlank(c)) {
            text.erase(0, 1);
        } else if (c == '(') {
            specifiers.push_back(ParseFragmentToken(text));
        } else if (c == '[') {
            if (auto variable = ParseVariableClause(text)) specifiers.push_back(std::move(variable));
        } else if (c == '$') {
            if (auto variable = ParseVariableSpecifier(text)) specifiers.push_back(std::move(variable));
        } else if (c == '"') {
            specifiers.push_back(ParseQuotedString(text));
        } else {
            VRK_RAISE_F(gMsgInternalError, "Unrecognized character %c in rule (%s)", c, rule.c_str());
        }
    }
}

std::unique_ptr<CPhraseText> CPhraseDictionary::ParseQuotedString(std::string& text)
{
    if (text.empty() || text[0] != '"')
        VRK_RAISE_F(gMsgInternalError, "ParseQuotedString: Expected '\"' but got %s", text.c_str());
    // There is no escape character: the next quote ends the literal, so it cannot contain one.
    const size_t close = text.find('"', 1);
    if (close == std::string::npos) {
        // An unclosed literal runs to the end of the rule.
        auto literal = std::make_unique<CPhraseText>(text.substr(1));
        text.clear();
        return literal;
    }
    auto literal = std::make_unique<CPhraseText>(text.substr(1, close - 1));
    text.erase(0, close + 1);
    return literal;
}

// Reads (number, inflection) with an optional third part, a quoted text shown in place of the
// fragment's own. (12,up,"hi") gives number 12, kInflectionUp and the replacement hi. Missing
// digits count as number 0, but a sign is not accepted and raises at the comma test. Each call
// needs the opening parenthesis at the front of text.
std::unique_ptr<CPhraseFragmentSpecifier> CPhraseDictionary::ParseFragmentToken(std::string& text)
{
    if (text.empty() || text[0] != '(')
        VRK_RAISE_F(gMsgInternalError, "ParseFragmentToken: Expected '(' but got %s", text.c_str());
    text.erase(0, 1);
    skipBlanks(text);
    const int32_t number = takeNumber(text);
    skipBlanks(text);
    if (text.empty() || text[0] != ',')
        VRK_RAISE_F(gMsgInternalError, "ParseFragmentToken: Expected ',' but got %s", text.c_str());
    text.erase(0, 1);
    skipBlanks(text);
    int32_t inflection = 0;
    if (startsWith(text, "up")) {
        inflection = kInflectionUp;
        text.erase(0, 2);
    } else if (startsWith(text, "down")) {
        inflection = kInflectionDown;
        text.erase(0, 4);
    } else if (startsWith(text, "even")) {
        inflection = kInflectionEven;
        text.erase(0, 4);
    } else {
        VRK_RAISE_F(gMsgInternalError, "ParseFragmentToken: bad inflection token %s", text.c_str());
    }
    skipBlanks(text);
    std::string replacement;
    if (!text.empty() && text[0] == ',') {
        text.erase(0, 1);
        skipBlanks(text);
        if (text.empty() || text[0] != '"') VRK_RAISE_F(gMsgInternalError, "Expected '\"' but got %s", text.c_str());
        const size_t close = text.find('"', 1);
        // Unlike a free literal, a replacement must be closed, since the parenthesis has to follow
        // it.
        if (close == std::string::npos)
            VRK_RAISE_F(gMsgInternalError, "No terminating \" found in %s", text.c_str());
        replacement = text.substr(1, close - 1);
        // The closing parenthesis follows the closing quote directly.
        text.erase(0, close + 1);
    }
    if (text.empty() || text[0] != ')')
        VRK_RAISE_F(gMsgInternalError, "ParseFragmentToken: Expected ')' but got %s", text.c_str());
    text.erase(0, 1);
    return std::make_unique<CPhraseFragmentSpecifier>(number, inflection, std::move(replacement));
}

// Reads [$name, unit]. The comma may be left out, so [$alt ft] works as well, but the unit may
// not: for [$alt] ParseUnit gets an empty word and raises.
std::unique_ptr<CPhraseVariableSpecifier> CPhraseDictionary::ParseVariableClause(std::string& text)
{
    if (text.empty() || text[0] != '[')
        VRK_RAISE_F(gMsgInternalError, "ParseVariableClause: Expected '[' but got %s", text.c_str());
    text.erase(0, 1);
    if (text.empty() || text[0] != '$')
        VRK_RAISE_F(gMsgInternalError, "ParseVariableClause: Expected variable designator '$' but got %s", text.c_str());
    text.erase(0, 1);
    std::string name = ParseIdentifier(text);
    skipBlanks(text);
    std::string keyword;
    if (!text.empty() && text[0] == ',') {
        text.erase(0, 1);
        skipBlanks(text);
    }
    const int32_t unit = ParseUnit(text);
    skipBlanks(text);
    if (text.empty() || text[0] != ']')
        VRK_RAISE_F(gMsgInternalError, "ParseVariableClause: Expected ']' but got %s", text.c_str());
    text.erase(0, 1);
    // Checked only after the whole clause has been taken off, so that ParseRule can drop the null
    // result and carry on behind the bracket.
    if (name.empty()) {
        reportCheck("var != \"\"");
        return nullptr;
    }
    return std::make_unique<CPhraseVariableSpecifier>(std::move(name), unit);
}

// The bare form $name, with unit 0. The '$' is taken off even when no name follows, otherwise
// ParseRule would meet it again without end.
std::unique_ptr<CPhraseVariableSpecifier> CPhraseDictionary::ParseVariableSpecifier(std::string& text)
{
    if (!text.empty() && text[0] == '$') text.erase(0, 1);
    std::string name = ParseIdentifier(text);
    if (name.empty()) {
        reportCheck("var != \"\"");
        return nullptr;
    }
    return std::make_unique<CPhraseVariableSpecifier>(std::move(name), 0);
}

// Takes letters, digits and underscores off the front; with none there it returns an empty string
// and leaves text alone, and the caller decides whether that is an error.
std::string CPhraseDictionary::ParseIdentifier(std::string& text)
{
    size_t n = 0;
    while (n < text.size() && isIdentifierChar(text[n])) ++n;
    std::string identifier = text.substr(0, n);
    text.erase(0, n);
    return identifier;
}

int32_t CPhraseDictionary::ParseUnit(std::string& text)
{
    const std::string keyword = ParseIdentifier(text);
    for (const SUnitKeyword& unit : kUnitKeywords) {
        if (keyword == unit.word) return unit.code;
    }
    VRK_RAISE_F(gMsgInternalError, "Illegal unit or unit abbreviation %s", keyword.c_str());
}

// ---- expansion

void CPhraseDictionary::ExpandSpecifiers(int32_t speaker, const CPhraseSpecifierList& specifiers, std::string& wave,
    std::string& text, bool symbol, bool fallback)
{
    if (speaker < 0 || speaker >= mSpeakerCount) return;
    // Text and wave grow side by side. The wave string is a list of names divided by blanks, and
    // blanks can repeat in it: a fragment "a" followed by a variable holding "b" gives "a", two
    // blanks, "b", two blanks. Whoever splits the list has to accept empty pieces.
    for (size_t i = 0; i < specifiers.size(); ++i) {
        const CPhraseSpecifier& specifier = *specifiers[i];
        switch (specifier.kind) {
        case kFragmentSpecifier: {
            const auto& request = static_cast<const CPhraseFragmentSpecifier&>(specifier);
            const SFragmentMatch match = mSpeakers[speaker].FindFragment(request.number, request.inflection);
            if (!match.fragment) {
                // The gap shows up in the text, while the wave list simply lacks the word.
                text += "<no frag " + std::to_string(request.number) + ">";
                break;
            }
            // Inside a symbol the fragments join without blanks, so digits with the texts "1", "2"
            // and "0" read as 120; in a rule they are separate words.
            if (i > 0 && !symbol) text += ' ';
            // The mark shows that the wanted inflection was missing and another one is spoken.
            if (match.fallback && fallback) text += '>';
            // A replacement changes only what is shown; the fragment's wave is played either way.
            text += request.text.empty() ? match.fragment->text : request.text;
            wave += match.fragment->wave;
            wave += ' ';
            break;
        }
        case kVariableSpecifier: {
            const auto& variable = static_cast<const CPhraseVariableSpecifier&>(specifier);
            ResolveVariable(speaker, variable.name, variable.unit);
            // Looked up after resolving, so a value just set is found. One set beforehand through
            // the SetSymbol methods serves equally well.
            const CPhraseSymbol* found = FindSymbol(variable.name);
            if (!found) {
                text += " <no symbol>";
                break;
            }
            // A symbol that exists but is empty stays silent and adds no blank, in contrast to an
            // unknown name, which is marked in the text.
            if (found->specifiers.empty()) break;
            if (i > 0) {
                text += ' ';
                wave += ' ';
            }
            std::string symbolWave;
            std::string symbolText;
            // A symbol is expanded by the same function, into strings of its own so that blanks
            // are placed from its own first item. The SetSymbol methods store fragments only, so
            // for their symbols the recursion ends after one level. Fallback marks are switched
            // off in here.
            ExpandSpecifiers(speaker, found->specifiers, symbolWave, symbolText, true, false);
            text += symbolText;
            wave += symbolWave;
            wave += ' ';
            break;
        }
        case kTextSpecifier:
            // No blank is added before a literal, so a comma sticks to the word in front of it; a
            // literal must bring any blank it wants.
            text += static_cast<const CPhraseText&>(specifier).text;
            break;
        default:
            break;
        }
    }
}

// ---- spoken values

std::string CPhraseDictionary::GetDigitWord(char c)
{
    static const char* const kDigits[] = { "zero", "one", "two", "three", "four", "five", "six", "seven", "eight",
        "nine" };
    // Sign and point are included so that each character of a number has a word. The words serve
    // as fragment names, so a voice file must use the same ones.
    if (c == '-') return "minus";
    if (c == '.') return "point";
    if (isDigit(c)) return kDigits[c - '0'];
    return "not found";
}

std::string CPhraseDictionary::GetClockWord(int32_t position)
{
    static const char* const kHours[] = { "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
        "ten", "eleven", "twelve" };
    // The range test guards the table, whose first entry belongs to position 1.
    if (position >= 1 && position <= 12) return kHours[position - 1];
    return "not found";
}

std::string CPhraseDictionary::GetPhoneticWord(char c)
{
    static const char* const kAlphabet[] = { "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf",
        "hotel", "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo", "sierra",
        "tango", "uniform", "victor", "whiskey", "xray", "yankee", "zulu" };
    // Either case is accepted: 'n' and 'N' both give "november".
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper >= 'A' && upper <= 'Z') return kAlphabet[upper - 'A'];
    return "not found";
}

std::string CPhraseDictionary::GetLetterName(char c)
{
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
}

// Gives a letter as itself in upper case, not as its phonetic word: 'b' becomes "B", '7' becomes
// "seven". Minus and point are "not found" here, although GetDigitWord knows them.
std::string CPhraseDictionary::GetCharacterName(char c)
{
    if (std::isalpha(static_cast<unsigned char>(c))) return GetLetterName(c);
    if (isDigit(c)) return GetDigitWord(c);
    return "not found";
}

// A word the voice does not have gives -1. The specifier is still made with that number, and the
// phrase then normally shows "<no frag -1>" where the word belongs.
int32_t CPhraseDictionary::FragmentNumber(int32_t speaker, const std::string& name) const
{
    if (speaker < 0 || speaker >= mSpeakerCount) {
        reportCheck("speaker >= 0 && speaker < speakerCount");
        return -1;
    }
    return mSpeakers[speaker].GetFragmentNumber(name);
}

// Shapes the tone of a spoken run: the first word up, the last down, those between even. For 120
// that is "one" up, "two" even, "zero" down. A single word is both first and last, and the first
// test gives it up.
int32_t CPhraseDictionary::RunInflection(size_t index, size_t count)
{
    if (index == 0) return kInflectionUp;
    if (index + 1 == count) return kInflectionDown;
    return kInflectionEven;
}

// The fragment numbers are looked up now, in this speaker's voice, so the symbol should be
// expanded for the same speaker.
void CPhraseDictionary::AddRun(int32_t speaker, CPhraseSymbol& symbol, const std::vector<std::string>& words)
{
    for (size_t i = 0; i < words.size(); ++i) {
        symbol.specifiers.push_back(std::make_unique<CPhraseFragmentSpecifier>(
            FragmentNumber(speaker, words[i]), RunInflection(i, words.size())));
    }
}

void CPhraseDictionary::SetSymbolFragment(int32_t speaker, const std::string& symbolName,
    const std::string& fragment, int32_t inflection)
{
    // The earlier value is gone from here on, even if the fragment turns out to be unknown.
    CPhraseSymbol& symbol = GetSymbol(symbolName);
    symbol.specifiers.push_back(
        std::make_unique<CPhraseFragmentSpecifier>(FragmentNumber(speaker, fragment), inflection));
}

void CPhraseDictionary::SetSymbolNumber(int32_t speaker, const std::string& symbolName, int32_t value)
{
    CPhraseSymbol& symbol = GetSymbol(symbolName);
    std::vector<std::string> words;
    // Spoken digit by digit with no leading zeros: -5 becomes "minus" and "five", while 120
    // becomes "one", "two", "zero".
    for (char c : std::to_string(value)) words.push_back(GetDigitWord(c));
    AddRun(speaker, symbol, words);
}

void CPhraseDictionary::SetSymbolSpelled(int32_t speaker, const std::string& symbolName, const std::string& text)
{
    CPhraseSymbol& symbol = GetSymbol(symbolName);
    std::vector<std::string> words;
    // "N12.5" becomes november, one, two, point, five. Other characters, such as hyphens and
    // blanks, are left out before the tones are given, so the last spoken word gets the falling
    // one. An empty text leaves an empty symbol, which expands to nothing.
    for (char c : text) {
        if (isDigit(c)) {
            words.push_back(GetDigitWord(c));
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            words.push_back(GetPhoneticWord(c));
        } else if (c == '.') {
            words.push_back("point");
        }
    }
    AddRun(speaker, symbol, words);
}

// Adds the voice files, their waves and the grammars to files. Speakers left out because their
// voice file failed are not counted and so do not appear. Names are not compared, so a wave used
// by two fragments is added twice.
void CPhraseDictionary::CollectFiles(StringList& files)
{
    // The list is read into this dictionary only: the running one keeps the
    // user's voice it has.
    const int32_t userSpeaker = gUserSpeaker;
    try {
        Load("data\\speakers.txt", true);
    } catch (...) {
        gUserSpeaker = userSpeaker;
        throw;
    }
    gUserSpeaker = userSpeaker;
    for (int32_t s = 0; s < mSpeakerCount; ++s) {
        const CSpeaker& speaker = mSpeakers[s];
        files.add(new VRKStr(("data\\" + speaker.name).c_str()));
        for (const auto& fragment : speaker.fragments) {
            if (!platform::isConfinedName(fragment->wave)) {
                std::fprintf(stderr, "Wave file name leaves the sound folder: %s (in data\\%s)\n",
                    fragment->wave.c_str(), speaker.name.c_str());
                // One bad name costs only that wave; the rest of the voice is still collected.
                continue;
            }
            files.add(new VRKStr(("sound\\" + fragment->wave).c_str()));
        }
    }
    // Grammar names already include their folder, unlike the speaker names above.
    for (int32_t v = 0; v < mVocabularyCount; ++v) files.add(new VRKStr(mVocabularies[v].name.c_str()));
}
