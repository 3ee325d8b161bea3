/*
 * Keeps the list of speech clients and their phrases, and passes a recognized phrase's id to its
 * client. A client registers itself on construction and unregisters on destruction, and its other
 * calls are forwarded to whichever manager is current at that moment. The manager owns the records
 * and phrases but only points to the clients. Requests for an unregistered client change nothing.
 */
#include "atc/speech_recognition.h"

#include <algorithm>
#include <new>

namespace {

// Set to null before any constructor runs, so the program's manager can install itself during
// static initialization without being overwritten later.
CSpeechRecognitionManager* gCurrentSpeechManager = nullptr;

} // namespace

// Made with the program's static objects, so that it is current before the
// start-up code makes any client.
static CSpeechRecognitionManager gProgramSpeechManager;

CSpeechRecognitionManager& programSpeechRecognitionManager() { return gProgramSpeechManager; }

CSpeechRecognitionManager* CSpeechRecognitionManager::GetCurrent() { return gCurrentSpeechManager; }

// Takes no ownership and moves no clients: those registered with the former manager are unknown to
// the new one until registered there. Null is allowed.
void CSpeechRecognitionManager::SetCurrent(CSpeechRecognitionManager* manager) { gCurrentSpeechManager = manager; }

CSpeechRecognitionManager::CSpeechRecognitionManager()
{
    // Only the first manager installs itself; a later one needs SetCurrent.
    if (!gCurrentSpeechManager) gCurrentSpeechManager = this;
}

CSpeechRecognitionManager::~CSpeechRecognitionManager()
{
    while (!clients.empty()) UnregisterClient(clients.back()->client);
    // Clients that outlive the manager then find none and skip their calls, instead of using a
    // dead pointer.
    if (gCurrentSpeechManager == this) gCurrentSpeechManager = nullptr;
}

bool CSpeechRecognitionManager::Disable()
{
    // Clients and phrases stay registered; only what IsEnabled reports changes.
    enabled = 0;
    return true;
}

bool CSpeechRecognitionManager::Enable()
{
    enabled = 1;
    return true;
}

void CSpeechRecognitionManager::AddPhraseData(SClientData& client, std::unique_ptr<SPhraseData> phrase)
{
    // Takes ownership; a null from a failed allocation is dropped.
    if (phrase) client.phrases.push_back(std::move(phrase));
}

void CSpeechRecognitionManager::AddClientData(std::unique_ptr<SClientData> client)
{
    if (client) clients.push_back(std::move(client));
}

bool CSpeechRecognitionManager::RegisterClient(CSpeechClient* client)
{
    if (!client) return false;
    // Keeps one record per client. Registering again starts afresh: earlier phrases are gone and
    // the client is active once more.
    UnregisterClient(client);
    AddClientData(NewClientData(client));
    return true;
}

void CSpeechRecognitionManager::RemovePhraseData(SClientData& client, const SPhraseData* phrase)
{
    // Matches by address, not by id, and frees the phrase, so the caller's pointer is dead
    // afterwards.
    std::erase_if(client.phrases, [&](const std::unique_ptr<SPhraseData>& each) { return each.get() == phrase; });
}

void CSpeechRecognitionManager::RemoveClientData(const SClientData* client)
{
    std::erase_if(clients, [&](const std::unique_ptr<SClientData>& each) { return each.get() == client; });
}

bool CSpeechRecognitionManager::UnregisterClient(CSpeechClient* client)
{
    SClientData* data = FindClientData(client);
    if (!data) return false;
    data->phrases.clear();
    // Frees the record, so data must not be used after this.
    RemoveClientData(data);
    return true;
}

void CSpeechRecognitionManager::DeactivateClient(CSpeechClient* client)
{
    // Clears the active flag but keeps the phrases; in this class only a new registration brings
    // the flag back to 1.
    if (SClientData* data = FindClientData(client)) DeactivateData(*data);
}

void CSpeechRecognitionManager::SuspendClient(CSpeechClient* client)
{
    if (SClientData* data = FindClientData(client)) SuspendData(*data);
}

bool CSpeechRecognitionManager::AddPhrase(CSpeechClient* client, const char* text, int32_t id)
{
    SClientData* data = FindClientData(client);
    if (!data) return false;
    // Ids are not checked for duplicates: adding id 5 twice keeps two phrases.
    AddPhraseData(*data, NewPhraseData(text, id));
    return true;
}

void CSpeechRecognitionManager::RemovePhrase(CSpeechClient* client, int32_t id)
{
    SClientData* data = FindClientData(client);
    if (!data) return;
    const auto found = std::find_if(data->phrases.begin(), data->phrases.end(),
        [&](const std::unique_ptr<SPhraseData>& each) { return each->id == id; });
    // Removes a single phrase, so a second one with the same id stays.
    if (found != data->phrases.end()) data->phrases.erase(found);
}

void CSpeechRecognitionManager::ClearPhrases(CSpeechClient* client)
{
    if (SClientData* data = FindClientData(client)) data->phrases.clear();
}

void CSpeechRecognitionManager::DeliverRecognition(SClientData& client, const SPhraseData& phrase)
{
    // Neither record is read after the call.
    if (client.client) client.client->OnPhraseRecognized(phrase.id);
}

// Searches by address. The result stays valid while other clients come and go, since each record
// is allocated on its own, and ends when this client is unregistered.
SClientData* CSpeechRecognitionManager::FindClientData(const CSpeechClient* client) const
{
    if (!client) return nullptr;
    for (const std::unique_ptr<SClientData>& each : clients) {
        if (each->client == client) return each.get();
    }
    return nullptr;
}

std::unique_ptr<SClientData> CSpeechRecognitionManager::NewClientData(CSpeechClient* client)
{
    // Failure to allocate gives null rather than an exception, and AddClientData ignores it.
    std::unique_ptr<SClientData> data(new (std::nothrow) SClientData);
    if (data) data->client = client;
    return data;
}

std::unique_ptr<SPhraseData> CSpeechRecognitionManager::NewPhraseData(const char* text, int32_t id)
{
    std::unique_ptr<SPhraseData> phrase(new (std::nothrow) SPhraseData);
    if (!phrase) return phrase;
    // A std::string must not be built from a null pointer, so null text becomes an empty phrase.
    phrase->text = text ? text : "";
    phrase->id = id;
    return phrase;
}

// ---------------------------------------------------------------- clients

CSpeechClient::CSpeechClient()
{
    // The derived part of the client does not exist yet, so registration may only store the
    // pointer, not call the client.
    if (CSpeechRecognitionManager* manager = CSpeechRecognitionManager::GetCurrent()) manager->RegisterClient(this);
}

CSpeechClient::~CSpeechClient()
{
    if (CSpeechRecognitionManager* manager = CSpeechRecognitionManager::GetCurrent()) manager->UnregisterClient(this);
}

void CSpeechClient::Deactivate()
{
    if (CSpeechRecognitionManager* manager = CSpeechRecognitionManager::GetCurrent()) manager->DeactivateClient(this);
}

void CSpeechClient::Suspend()
{
    if (CSpeechRecognitionManager* manager = CSpeechRecognitionManager::GetCurrent()) manager->SuspendClient(this);
}

void CSpeechClient::AddPhrase(const char* text, int32_t id)
{
    if (CSpeechRecognitionManager* manager = CSpeechRecognitionManager::GetCurrent())
        manager->AddPhrase(this, text, id);
}

void CSpeechClient::ClearPhrases()
{
    if (CSpeechRecognitionManager* manager = CSpeechRecognitionManager::GetCurrent()) manager->ClearPhrases(this);
}
