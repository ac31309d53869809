// libFuzzer target for the reader of the registry store's file: the input is the file's text, read as it
// stands and once more behind the store's first line (so that every input reaches the key and value lines).
// A store that was read must be written and read back to the very same keys and values, and its text must
// then stay the same.
#include "platform/winapi/RegistryStoreText.h"

#include "FuzzText.h"

#include <cstddef>
#include <cstdint>
#include <string>

using zf::fuzz::Check;

namespace {

bool SameStore(const zf::reg::StoreData& a, const zf::reg::StoreData& b) {
    if (a.keys.size() != b.keys.size()) return false;
    for (size_t i = 0; i < a.keys.size(); ++i) {
        const zf::reg::StoreKey& ka = a.keys[i];
        const zf::reg::StoreKey& kb = b.keys[i];
        if (ka.parts != kb.parts || ka.values.size() != kb.values.size()) return false;
        for (size_t j = 0; j < ka.values.size(); ++j) {
            const zf::reg::StoreValue& va = ka.values[j];
            const zf::reg::StoreValue& vb = kb.values[j];
            if (va.name != vb.name || va.type != vb.type || va.data != vb.data) return false;
        }
    }
    return true;
}

void CheckStoreText(std::string_view text) {
    zf::reg::StoreData store;
    if (!zf::reg::ParseRegistryStoreText(text, &store)) {
        Check(store.keys.empty());
        return;
    }
    for (const zf::reg::StoreKey& k : store.keys) {
        Check(!k.parts.empty());
        for (const std::wstring& part : k.parts) Check(!part.empty());
    }
    const std::string written = zf::reg::FormatRegistryStoreText(store);
    zf::reg::StoreData again;
    Check(zf::reg::ParseRegistryStoreText(written, &again));
    Check(SameStore(store, again));
    Check(zf::reg::FormatRegistryStoreText(again) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = zf::fuzz::Bytes(data, size);
    CheckStoreText(text);
    CheckStoreText("ZevlinFinder registry 1\n" + std::string(text));
    return 0;
}
