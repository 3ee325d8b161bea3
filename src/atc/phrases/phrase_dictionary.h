#pragma once
// The phrase dictionary: every radio message is built from a speaker's
// recorded fragments, literal text and the spoken form of named values,
// following a numbered rule of the speaker's grammar. A phrase comes back as
// two strings: the text the user reads and the wave files that voice it.
//
// Files, all opened through the archive layer:
//  - the speaker list (a 'rule' stream of 'spkr' items: type word, fragment
//    file name below "data");
//  - one fragment file per speaker (a 'frag' stream of nested 'frag' objects);
//  - the grammar files "data\atcgram.txt" and "data\atisgram.txt", plain
//    text, one numbered rule per line, ended by a line starting with "eof".
// Rules are kept as text and parsed each time they are built, so a rule's
// syntax error shows when the phrase is spoken, not when it is loaded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/streamable_object.h"

class StringList;

constexpr int32_t kSpeakerATC = 0;
constexpr int32_t kSpeakerPilot = 1;
constexpr int32_t kSpeakerATIS = 2;

constexpr int32_t kInflectionUp = 1;
constexpr int32_t kInflectionEven = 2;
constexpr int32_t kInflectionDown = 3;

constexpr int32_t kFragmentSpecifier = 1;
constexpr int32_t kVariableSpecifier = 2;
constexpr int32_t kTextSpecifier = 3;

// One element of a parsed rule or of a symbol's spoken form.
class CPhraseSpecifier {
public:
    explicit CPhraseSpecifier(int32_t kind) : kind(kind) { }
    virtual ~CPhraseSpecifier() = default;
    int32_t kind;
};

class CPhraseFragmentSpecifier : public CPhraseSpecifier {
public:
    CPhraseFragmentSpecifier(int32_t number, int32_t inflection, std::string text = {})
        : CPhraseSpecifier(kFragmentSpecifier), number(number), inflection(inflection), text(std::move(text))
    {
    }
    int32_t number;
    int32_t inflection;
    // Replaces the fragment's own text when not empty.
    std::string text;
};

class CPhraseVariableSpecifier : public CPhraseSpecifier {
public:
    CPhraseVariableSpecifier(std::string name, int32_t unit)
        : CPhraseSpecifier(kVariableSpecifier), name(std::move(name)), unit(unit)
    {
    }
    std::string name;
    // A unit code of the unit conversion; 0 when the rule gives none.
    int32_t unit;
};

class CPhraseText : public CPhraseSpecifier {
public:
    explicit CPhraseText(std::string text) : CPhraseSpecifier(kTextSpecifier), text(std::move(text)) { }
    std::string text;
};

using CPhraseSpecifierList = std::vector<std::unique_ptr<CPhraseSpecifier>>;

// The spoken form of one current value ("wind_speed", "acid" ...): only
// fragment and text specifiers.
class CPhraseSymbol {
public:
    std::string name;
    CPhraseSpecifierList specifiers;
};

class CPhraseFragment : public CStreamableObject {
public:
    int ReadTag(STag tag, CStream& stream) override;

    int32_t number = 0;
    std::string wave;
    std::string text;
    std::string name;
    // Up, even or down; another value matches only requests for that value.
    int32_t inflection = 0;
};

// The fragment a request finds, and whether it stands in for a missing
// inflection.
struct SFragmentMatch {
    const CPhraseFragment* fragment = nullptr;
    bool fallback = false;
};

class CSpeaker : public CStreamableObject {
public:
    // Reads the fragment file "data\<name>"; a name that could leave the data
    // folder is refused like a missing file.
    void Load(const std::string& name, bool text);
    int ReadTag(STag tag, CStream& stream) override;

    // The first fragment with the number and inflection; failing that, the
    // first of the number's first ten fragments of other inflections, marked
    // as a fallback. The fragments never change, so a lookup does not
    // depend on the lookups before it.
    SFragmentMatch FindFragment(int32_t number, int32_t inflection) const;
    // The number of the first fragment of that name (any case), -1 when none.
    int32_t GetFragmentNumber(const std::string& name) const;

    int32_t type = kSpeakerATC;
    int32_t vocabulary = 0;
    std::vector<std::unique_ptr<CPhraseFragment>> fragments;
    std::string name;
};

class CPhraseRule : public CStreamableObject {
public:
    int32_t id = 0;
    std::string text;
};

class CVocabulary : public CStreamableObject {
public:
    // Reads the grammar file of this name (the whole path, as given).
    void Load(const std::string& fileName);
    // Reads grammar text; lines end with LF or CR LF and have no length limit.
    // A text without its end line is refused naming the file, when given.
    void LoadText(const std::string& bytes, const std::string& fileName = "");
    const CPhraseRule* FindRule(int32_t id) const;

    std::string name;
    std::vector<std::unique_ptr<CPhraseRule>> rules;
};

class CPhraseDictionary : public CStreamableObject {
public:
    static constexpr int kMaxSpeakers = 20;
    static constexpr int kMaxVocabularies = 10;
    static constexpr int kMaxGrammarLines = 10000;

    CPhraseDictionary() = default;
    ~CPhraseDictionary() override;
    CPhraseDictionary(const CPhraseDictionary&) = delete;
    CPhraseDictionary& operator=(const CPhraseDictionary&) = delete;

    // Empties the dictionary and reads the speaker list (in "data" unless the
    // name holds a backslash).
    void Load(const std::string& name, bool text);
    // Drops the speakers, vocabularies and symbols, and with them the user's
    // speaker.
    void Clear();
    int ReadTag(STag tag, CStream& stream) override;
    // The dictionary is never saved.
    void WriteTags(CStream&) override { }

    // Fills the symbol of that name with the value in that unit; true when the
    // name is known. The dictionary alone knows no values.
    virtual bool ResolveVariable(int32_t speaker, const std::string& name, int32_t unit);

    // Replaces both strings with the phrase; an unknown id leaves them as
    // they were.
    void BuildPhrase(int32_t speaker, int32_t id, std::string& wave, std::string& text, bool fallback);
    // Appends the phrase to both strings.
    void AppendPhrase(int32_t speaker, int32_t id, std::string& wave, std::string& text, bool fallback);

    // Indexes of the speakers of a type, in index order, at most `maximum`.
    void GetSpeakersOfType(int32_t type, int32_t* indexes, int32_t& count, int32_t maximum) const;
    int32_t FindVocabulary(const std::string& name) const;
    int32_t FindSpeaker(const std::string& name) const;
    CPhraseSymbol* FindSymbol(const std::string& name);
    // The emptied symbol of that name, made when missing.
    CPhraseSymbol& GetSymbol(const std::string& name);

    // Appends the rule's specifiers; the readers take one token off the
    // front of the text.
    void ParseRule(const std::string& rule, CPhraseSpecifierList& specifiers);
    std::unique_ptr<CPhraseText> ParseQuotedString(std::string& text);
    std::unique_ptr<CPhraseFragmentSpecifier> ParseFragmentToken(std::string& text);
    std::unique_ptr<CPhraseVariableSpecifier> ParseVariableClause(std::string& text);
    std::unique_ptr<CPhraseVariableSpecifier> ParseVariableSpecifier(std::string& text);
    std::string ParseIdentifier(std::string& text);
    int32_t ParseUnit(std::string& text);

    void ExpandSpecifiers(int32_t speaker, const CPhraseSpecifierList& specifiers, std::string& wave,
        std::string& text, bool symbol, bool fallback);

    // ---- spoken values
    // Names of the fragments that say a character or a number; "not found"
    // names no fragment.
    static std::string GetDigitWord(char c);
    static std::string GetClockWord(int32_t position);
    static std::string GetPhoneticWord(char c);
    static std::string GetLetterName(char c);
    static std::string GetCharacterName(char c);

    // The symbol holds the named fragment; a name the speaker lacks gives
    // fragment -1, so a stale value is never spoken.
    void SetSymbolFragment(int32_t speaker, const std::string& symbol, const std::string& fragment,
        int32_t inflection);
    // The digits of "%d", the first piece up, the last down, the rest even.
    void SetSymbolNumber(int32_t speaker, const std::string& symbol, int32_t value);
    // One piece per digit, letter (its phonetic word) or point, inflected as
    // a number's digits; other characters say nothing.
    void SetSymbolSpelled(int32_t speaker, const std::string& symbol, const std::string& text);

    // Loads "data\speakers.txt" and appends every file the phrases need:
    // each speaker's fragment file and its waves, then the grammar files.
    // Wave names that could leave the sound folder are reported and left out.
    void CollectFiles(StringList& files);

    int32_t GetSpeakerCount() const { return mSpeakerCount; }
    int32_t GetVocabularyCount() const { return mVocabularyCount; }
    const CSpeaker& GetSpeaker(int32_t index) const { return mSpeakers[index]; }
    CSpeaker& GetSpeaker(int32_t index) { return mSpeakers[index]; }
    const CVocabulary& GetVocabulary(int32_t index) const { return mVocabularies[index]; }

protected:
    // The fragment number of a name for the speaker; -1 for none or for a
    // speaker out of range.
    int32_t FragmentNumber(int32_t speaker, const std::string& name) const;
    // Rises at the start, falls at the end: the inflections of a run of
    // `count` pieces.
    static int32_t RunInflection(size_t index, size_t count);
    // Appends pieces to a symbol with the run inflections.
    void AddRun(int32_t speaker, CPhraseSymbol& symbol, const std::vector<std::string>& words);

    // False (after reporting) when the speaker or its vocabulary is out of range.
    bool CheckSpeaker(int32_t speaker) const;

    std::vector<std::unique_ptr<CPhraseSymbol>> mSymbols;
    int32_t mSpeakerCount = 0;
    CSpeaker mSpeakers[kMaxSpeakers];
    int32_t mVocabularyCount = 0;
    CVocabulary mVocabularies[kMaxVocabularies];
};

class CZavPhrases;
// The running simulation's dictionary, or none.
extern CZavPhrases* gPhrases;
// The speaker whose type word was "user" in the speaker list loaded, -1 when
// none or when the list did not load.
extern int32_t gUserSpeaker;
