// Feeds arbitrary bytes to the key manager as the text of a key file. A
// damaged file must be refused with the engine's exception; one that is read
// must leave every key's code inside the key-state table and every sequence
// within its ten codes.
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "shell/controls/key_manager.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> bytes(data, data + size);
    bytes.push_back('\0');
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), 'keys', true, kTextStream);
    CKeyManager manager;
    try {
        manager.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
        return 0;
    }
    for (int i = 0; i < manager.GetSetCount(); ++i) {
        const CKeySet* set = manager.GetSet(i);
        for (int k = 0; k < set->GetKeyCount(); ++k) {
            const CKey* key = set->GetKey(k);
            if (key->GetCode() < 0 || key->GetCode() > kMaxKeyCode) std::abort();
            if (key->GetType() == 'kseq') {
                const auto* sequence = static_cast<const CKeySequence*>(key);
                if (sequence->GetCount() < 0 || sequence->GetCount() > CKeySequence::kMaxCodes) std::abort();
            }
        }
    }
    return 0;
}
