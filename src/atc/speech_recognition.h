#pragma once
// The attachment point of a speech recognizer: the manager keeps the
// registered speech clients with the phrases each one listens for, and a
// recognizer (none is built in) calls DeliverRecognition when it hears one.
// One manager exists for the whole program and is the current one unless
// another has been made current; clients register with the current one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSpeechClient;

// A phrase a client listens for, with the id it is delivered by.
struct SPhraseData {
    std::string text;
    int32_t id = 0;
};

// A registered client with its phrases.
struct SClientData {
    CSpeechClient* client = nullptr;
    std::vector<std::unique_ptr<SPhraseData>> phrases;
    uint8_t active = 1;
};

class CSpeechRecognitionManager {
public:
    CSpeechRecognitionManager();
    // Unregisters every client; the current manager leaves no current one.
    virtual ~CSpeechRecognitionManager();
    CSpeechRecognitionManager(const CSpeechRecognitionManager&) = delete;
    CSpeechRecognitionManager& operator=(const CSpeechRecognitionManager&) = delete;

    // The engine's start-up and shut-down calls; nothing listens yet.
    virtual void Initialize() { }
    virtual void Shutdown() { }
    virtual bool Disable();
    virtual bool Enable();
    virtual void AddPhraseData(SClientData& client, std::unique_ptr<SPhraseData> phrase);
    virtual void AddClientData(std::unique_ptr<SClientData> client);
    // Unregisters the client first, then registers it anew; false for null.
    virtual bool RegisterClient(CSpeechClient* client);
    virtual void RemovePhraseData(SClientData& client, const SPhraseData* phrase);
    virtual void RemoveClientData(const SClientData* client);
    // Whether it was registered.
    virtual bool UnregisterClient(CSpeechClient* client);
    virtual void DeactivateData(SClientData& client) { client.active = 0; }
    virtual void DeactivateClient(CSpeechClient* client);
    virtual void SuspendData(SClientData& client) { client.active = 0; }
    virtual void SuspendClient(CSpeechClient* client);
    // False when the client is not registered.
    virtual bool AddPhrase(CSpeechClient* client, const char* text, int32_t id);
    // The first phrase of the id.
    virtual void RemovePhrase(CSpeechClient* client, int32_t id);
    virtual void ClearPhrases(CSpeechClient* client);
    // The client hears the phrase's id.
    virtual void DeliverRecognition(SClientData& client, const SPhraseData& phrase);
    virtual SClientData* FindClientData(const CSpeechClient* client) const;
    virtual std::unique_ptr<SClientData> NewClientData(CSpeechClient* client);
    virtual std::unique_ptr<SPhraseData> NewPhraseData(const char* text, int32_t id);

    bool IsEnabled() const { return enabled != 0; }
    int32_t GetClientCount() const { return static_cast<int32_t>(clients.size()); }

    // The current manager; null when there is none.
    static CSpeechRecognitionManager* GetCurrent();
    static void SetCurrent(CSpeechRecognitionManager* manager);

private:
    // The manager's record keeps the recogniser's suspended and listening
    // flags beside the one it reads.
    [[maybe_unused]] uint8_t suspended = 0;
    uint8_t enabled = 1;
    [[maybe_unused]] uint8_t listening = 0;
    std::vector<std::unique_ptr<SClientData>> clients;
};

// The program's own manager, made before any start-up code runs.
CSpeechRecognitionManager& programSpeechRecognitionManager();

// Something that listens for phrases: registered with the current manager
// for its life.
class CSpeechClient {
public:
    CSpeechClient();
    virtual ~CSpeechClient();
    CSpeechClient(const CSpeechClient&) = delete;
    CSpeechClient& operator=(const CSpeechClient&) = delete;

    // Forwarded to the current manager; nothing without one.
    virtual void Deactivate();
    virtual void Suspend();
    virtual void AddPhrase(const char* text, int32_t id);
    virtual void ClearPhrases();
    // A phrase of this client was heard.
    virtual void OnPhraseRecognized(int32_t /*id*/) { }
};
