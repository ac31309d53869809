/*
 * Emulates the registry calls over one text file. Each call takes a process mutex and an flock on
 * a side ".lock" file, loads and parses the whole store, and runs its step on the in-memory keys.
 * If the step reports a change, the file is rewritten through a temporary file and a rename. An
 * HKEY points to a RegKeyHandle: either one of the four static roots or a heap handle recorded in
 * OpenHandles. Every call checks the HKEY against those before using it. Key paths are handled as
 * part lists that start with the root's name.
 */
#include "platform/winapi/RegistryStore.h"

#include "platform/posix/FileIo.h"
#include "platform/winapi/CodePage.h"
#include "platform/winapi/RegistryStoreText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// root holds the predefined id. predefined is set only on the four static roots. canWrite comes
// from KEY_SET_VALUE at open time and is checked by RegSetValueExW and RegDeleteValueW.
struct RegKeyHandle {
    DWORD root = 0;
    std::wstring path;       // below the root, parts separated by "\" (as first written)
    bool predefined = false;
    bool canWrite = false;
};

namespace {

// Limits checked before the store is touched: each key name part and each value name in UTF-16
// units, and value data at 1 MiB.
constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kMaxValueNameChars = 16383;
constexpr DWORD kMaxValueBytes = 1u << 20;

// Every handle's root is copied from g_roots, so it is always one of these four ids.
const wchar_t* RootName(DWORD root) {
    switch (root) {
    case 0x80000000u: return L"HKEY_CLASSES_ROOT";
    case 0x80000001u: return L"HKEY_CURRENT_USER";
    case 0x80000002u: return L"HKEY_LOCAL_MACHINE";
    case 0x80000003u: return L"HKEY_USERS";
    default: return nullptr;
    }
}

// Static root handles, each writable with an empty path. RegPredefinedKey returns pointers into
// this array, and RegCloseKey never frees them.
RegKeyHandle g_roots[4] = {
    {0x80000000u, {}, true, true}, {0x80000001u, {}, true, true}, {0x80000002u, {}, true, true}, {0x80000003u, {}, true, true}};

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
// Heap handles that are currently open. Membership is the test for a live HKEY, so a closed or
// invented pointer is rejected without being dereferenced.
std::set<HKEY>& OpenHandles() {  // guarded by Mutex()
    static std::set<HKEY> s;
    return s;
}
// An empty value means the default file under the user's configuration directory.
std::string& StoreOverride() {  // guarded by Mutex()
    static std::string s;
    return s;
}

using Value = zf::reg::StoreValue;
using Key = zf::reg::StoreKey;
using Store = zf::reg::StoreData;
using zf::reg::SameRegName;

// ---- the file ----

std::string DefaultStoreFile() {
    std::string base;
    // XDG_CONFIG_HOME is used only when it is absolute. Otherwise HOME, then the password database
    // entry, then /tmp supply the base for ".config".
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && *h) {
            home = h;
        } else {
            struct passwd pw {};
            struct passwd* found = nullptr;
            char buf[4096];
            // getpwuid_r fills pw from buf; found stays null when there is no entry.
            if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) home = found->pw_dir;
        }
        if (home.empty()) home = "/tmp";
        base = home + "/.config";
    }
    return base + "/ZevlinFinder/registry";
}

LSTATUS Load(const std::string& file, Store* store) {
    // The store is cleared first, so a failed load never leaves stale keys. When the load fails,
    // WithStore skips the step and never saves.
    store->keys.clear();
    std::string text;
    // A store that does not exist yet is an empty one.
    if (!zf::fs::ReadFileContent(file, &text)) return errno == ENOENT ? ERROR_SUCCESS : ERROR_CANTREAD;
    // Not ours: never touch it.
    return zf::reg::ParseRegistryStoreText(text, store) ? ERROR_SUCCESS : ERROR_CANTREAD;
}

bool MakeDirs(const std::string& dir) {
    // Creates dir and any missing parents with mode 0700, recursing on the part before the last
    // slash. An existing non-directory fails.
    if (dir.empty()) return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = dir.rfind('/');
    // slash > 0 stops the recursion at the root directory of an absolute path.
    if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
    // EEXIST is accepted because another process may create the directory between stat and mkdir.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string DirOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    // Empty for a bare file name, which MakeDirs treats as nothing to create.
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

LSTATUS Save(const std::string& file, const Store& store) {
    const std::string text = zf::reg::FormatRegistryStoreText(store);
    // A store larger than its reader takes could never be read again, and every setting in it would be lost:
    // the change is refused and the file stays as it was.
    if (text.size() > zf::fs::kMaxFileContentBytes) return ERROR_REGISTRY_QUOTA_LIMIT;
    if (!MakeDirs(DirOf(file))) return ERROR_CANTWRITE;
    // The pid in the temporary name keeps processes apart. fsync before rename puts the new text
    // on disk before it replaces the old file, and any failure removes the temporary file and
    // leaves the old one as it was.
    const std::string temp = file + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return ERROR_CANTWRITE;
    const bool ok = zf::fs::WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
}

// Runs f on the loaded store under the process mutex and the file lock; saves when f reports a change.
template <class F>
LSTATUS WithStore(bool write, F&& f) {
    // Locks are always taken in the same order: the process mutex, then the file lock. The mutex
    // also covers the StoreOverride read on the next line.
    std::lock_guard<std::mutex> guard(Mutex());
    const std::string file = StoreOverride().empty() ? DefaultStoreFile() : StoreOverride();
    if (write && !MakeDirs(DirOf(file))) return ERROR_CANTWRITE;
    const std::string lockName = file + ".lock";
    int lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A read can go ahead without a lock file, for example in a directory it cannot write; a write
    // requires one.
    if (lockFd < 0 && write) return ERROR_CANTWRITE;
    if (lockFd >= 0) {
        // flock is retried only when a signal interrupts it. Any other error falls through to an
        // unlocked load.
        while (::flock(lockFd, write ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    Store store;
    LSTATUS rc = Load(file, &store);
    if (rc == ERROR_SUCCESS) {
        bool changed = false;
        rc = f(store, changed);
        // A read-only call whose step reports a change gets ERROR_CANTWRITE, and nothing is saved.
        if (rc == ERROR_SUCCESS && changed) rc = write ? Save(file, store) : ERROR_CANTWRITE;
    }
    if (lockFd >= 0) ::close(lockFd);  // closing releases the lock
    return rc;
}

// ---- handles ----

bool ValidHandle(HKEY key) {  // with Mutex() held
    if (!key) return false;
    // Roots are recognised by address; any other key only by its presence in OpenHandles.
    for (RegKeyHandle& r : g_roots) if (key == &r) return true;
    return OpenHandles().count(key) != 0;
}

HKEY CheckedHandle(HKEY key) {
    std::lock_guard<std::mutex> guard(Mutex());
    // Returns the key itself when it is valid and null otherwise, so each caller needs a single
    // test.
    return ValidHandle(key) ? key : nullptr;
}

std::vector<std::wstring> PartsOf(const RegKeyHandle& h, std::wstring_view sub) {
    // Root name first, then the parts SplitRegKeyPath gives for the handle's path and then for
    // sub. A size of 1 therefore means the root itself.
    std::vector<std::wstring> parts{RootName(h.root)};
    for (std::wstring& p : zf::reg::SplitRegKeyPath(h.path)) parts.push_back(std::move(p));
    for (std::wstring& p : zf::reg::SplitRegKeyPath(sub)) parts.push_back(std::move(p));
    return parts;
}

bool NamesFit(const std::vector<std::wstring>& parts) {
    // Each part is measured in UTF-16 units against the 255 limit.
    for (const std::wstring& p : parts) if (zf::cp::Utf16Length(p) > kMaxKeyNameChars) return false;
    return true;
}

HKEY NewHandle(const RegKeyHandle& base, const std::vector<std::wstring>& parts, REGSAM desired) {
    // The path is rebuilt from parts[1] onward, joined by backslashes, so the root name is left
    // out: {root, Software, A} becomes "Software\A". The handle is registered before it is
    // returned and stays valid until RegCloseKey.
    auto* h = new RegKeyHandle{base.root, {}, false, (desired & KEY_SET_VALUE) != 0};
    for (size_t i = 1; i < parts.size(); ++i) {
        if (i > 1) h->path += L'\\';
        h->path += parts[i];
    }
    std::lock_guard<std::mutex> guard(Mutex());
    OpenHandles().insert(h);
    return h;
}

LSTATUS CopyOut(const std::vector<uint8_t>& bytes, LPBYTE data, LPDWORD cbData) {
    // Handles the size query and the copy together. With no buffer only the size is reported, and
    // data without cbData is invalid. For example, 10 bytes with *cbData of 8 set *cbData to 10
    // and return ERROR_MORE_DATA.
    const DWORD size = static_cast<DWORD>(bytes.size());
    if (data && !cbData) return ERROR_INVALID_PARAMETER;
    if (!cbData) return ERROR_SUCCESS;
    if (data) {
        if (*cbData < size) {
            *cbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(data, bytes.data(), size);
    }
    *cbData = size;
    return ERROR_SUCCESS;
}

} // namespace

HKEY RegPredefinedKey(DWORD id) {
    // Maps ids 0x80000000 to 0x80000003 onto the static roots; any other id gives null.
    return id >= 0x80000000u && id <= 0x80000003u ? &g_roots[id - 0x80000000u] : nullptr;
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM desired, void*, HKEY* result,
                        LPDWORD disposition) {
    if (!result || !subKey) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const HKEY base = CheckedHandle(key);
    if (!base) return ERROR_INVALID_HANDLE;
    const std::vector<std::wstring> parts = PartsOf(*base, subKey);
    if (!NamesFit(parts)) return ERROR_INVALID_PARAMETER;
    bool created = false;
    const LSTATUS rc = WithStore(true, [&](Store& store, bool& changed) -> LSTATUS {
        // Opening a root creates nothing, but the call still returns a fresh handle.
        if (parts.size() == 1) return ERROR_SUCCESS;  // a root always exists
        // A missing target needs its base key to exist unless the base is a root, so a key deleted
        // under an open handle cannot be recreated through that handle.
        if (!store.Find(parts) && !base->predefined && !store.Find(PartsOf(*base, L""))) return ERROR_FILE_NOT_FOUND;
        // Every missing prefix is added, parents before children. Creating A\B\C under an empty
        // root adds A, A\B and A\B\C and reports REG_CREATED_NEW_KEY.
        for (size_t n = 2; n <= parts.size(); ++n) {
            const std::vector<std::wstring> prefix(parts.begin(), parts.begin() + static_cast<long>(n));
            if (!store.Find(prefix)) {
                store.keys.push_back(Key{prefix, {}});
                created = changed = true;
            }
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(*base, parts, desired);
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const HKEY base = CheckedHandle(key);
    if (!base) return ERROR_INVALID_HANDLE;
    // A null subKey opens another handle on the base key itself.
    const std::vector<std::wstring> parts = PartsOf(*base, subKey ? subKey : L"");
    if (!NamesFit(parts)) return ERROR_INVALID_PARAMETER;
    const LSTATUS rc = WithStore(false, [&](Store& store, bool&) -> LSTATUS {
        return parts.size() == 1 || store.Find(parts) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (rc != ERROR_SUCCESS) return rc;
    *result = NewHandle(*base, parts, desired);
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    std::lock_guard<std::mutex> guard(Mutex());
    // Closing a root succeeds without freeing anything.
    for (RegKeyHandle& r : g_roots) if (key == &r) return ERROR_SUCCESS;
    // The handle is erased from the set before delete, so the same pointer can be closed only
    // once; a second close returns ERROR_INVALID_HANDLE.
    if (!key || OpenHandles().erase(key) == 0) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD cbData) {
    const HKEY h = CheckedHandle(key);
    if (!h) return ERROR_INVALID_HANDLE;
    const std::vector<std::wstring> parts = PartsOf(*h, L"");
    // A null value name is treated as the empty name.
    const std::wstring name = valueName ? valueName : L"";
    return WithStore(false, [&](Store& store, bool&) -> LSTATUS {
        Key* k = store.Find(parts);
        // A missing key and a missing value both report ERROR_FILE_NOT_FOUND.
        Value* v = k ? k->Find(name) : nullptr;
        if (!v) return ERROR_FILE_NOT_FOUND;
        if (type) *type = v->type;
        return CopyOut(v->data, data, cbData);
    });
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD cbData) {
    const HKEY h = CheckedHandle(key);
    if (!h) return ERROR_INVALID_HANDLE;
    if (!h->canWrite) return ERROR_ACCESS_DENIED;
    const std::wstring name = valueName ? valueName : L"";
    // Limits are checked before the store is touched. Null data is allowed only with zero bytes.
    if (zf::cp::Utf16Length(name) > kMaxValueNameChars || cbData > kMaxValueBytes || (!data && cbData)) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::vector<std::wstring> parts = PartsOf(*h, L"");
    if (parts.size() == 1) return ERROR_ACCESS_DENIED;  // no values directly on a root
    return WithStore(true, [&](Store& store, bool& changed) -> LSTATUS {
        Key* k = store.Find(parts);
        if (!k) return ERROR_FILE_NOT_FOUND;  // the key was deleted under the handle
        // The bytes are copied. Replacing an existing value keeps its place in the list and its
        // stored name, and takes the new type and data.
        Value v{name, type, std::vector<uint8_t>(data, data + cbData)};
        if (Value* old = k->Find(name)) {
            old->type = type;
            old->data = std::move(v.data);
        } else {
            k->values.push_back(std::move(v));
        }
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    const HKEY h = CheckedHandle(key);
    if (!h) return ERROR_INVALID_HANDLE;
    if (!h->canWrite) return ERROR_ACCESS_DENIED;
    const std::vector<std::wstring> parts = PartsOf(*h, L"");
    const std::wstring name = valueName ? valueName : L"";
    return WithStore(true, [&](Store& store, bool& changed) -> LSTATUS {
        Key* k = store.Find(parts);
        if (!k) return ERROR_FILE_NOT_FOUND;
        // The first value that SameRegName matches is removed, and only that one.
        for (auto it = k->values.begin(); it != k->values.end(); ++it) {
            if (SameRegName(it->name, name)) {
                k->values.erase(it);
                changed = true;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    if (!subKey) return ERROR_INVALID_PARAMETER;
    const HKEY h = CheckedHandle(key);
    if (!h) return ERROR_INVALID_HANDLE;
    const std::vector<std::wstring> parts = PartsOf(*h, subKey);
    // Roots cannot be deleted.
    if (parts.size() == 1) return ERROR_ACCESS_DENIED;
    return WithStore(true, [&](Store& store, bool& changed) -> LSTATUS {
        auto it = std::find_if(store.keys.begin(), store.keys.end(), [&](const Key& k) { return zf::reg::SameRegKeyParts(k.parts, parts); });
        if (it == store.keys.end()) return ERROR_FILE_NOT_FOUND;
        // A key that has any child is refused with ERROR_ACCESS_DENIED, so subkeys must be deleted
        // first, leaves before parents.
        for (const Key& k : store.keys) if (store.IsChild(k, parts)) return ERROR_ACCESS_DENIED;
        store.keys.erase(it);
        changed = true;
        return ERROR_SUCCESS;
    });
}

namespace {

LSTATUS CopyName(const std::wstring& name, LPWSTR out, LPDWORD cch) {
    if (!out || !cch) return ERROR_INVALID_PARAMETER;
    // *cch is the buffer size in characters, including the terminator. A 5-character name needs at
    // least 6; with less, *cch is set to 5 and ERROR_MORE_DATA is returned. On success *cch is the
    // length without the terminator.
    if (name.size() >= *cch) {
        *cch = static_cast<DWORD>(name.size());
        return ERROR_MORE_DATA;
    }
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = 0;
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

} // namespace

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD cbData) {
    const HKEY h = CheckedHandle(key);
    if (!h) return ERROR_INVALID_HANDLE;
    const std::vector<std::wstring> parts = PartsOf(*h, L"");
    return WithStore(false, [&](Store& store, bool&) -> LSTATUS {
        Key* k = store.Find(parts);
        // A root with no entry in the store has no values, so it reports ERROR_NO_MORE_ITEMS
        // rather than not found.
        if (!k) return parts.size() == 1 ? ERROR_NO_MORE_ITEMS : ERROR_FILE_NOT_FOUND;
        // index is a position in the key's stored value list, read afresh from the file on each
        // call.
        if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
        const Value& v = k->values[index];
        const LSTATUS rc = CopyName(v.name, name, cchName);
        if (rc != ERROR_SUCCESS) return rc;
        if (type) *type = v.type;
        return CopyOut(v.data, data, cbData);
    });
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD, LPWSTR keyClass, LPDWORD cchClass,
                      void*) {
    const HKEY h = CheckedHandle(key);
    if (!h) return ERROR_INVALID_HANDLE;
    const std::vector<std::wstring> parts = PartsOf(*h, L"");
    return WithStore(false, [&](Store& store, bool&) -> LSTATUS {
        // A root needs no entry of its own for its children to be listed.
        if (parts.size() > 1 && !store.Find(parts)) return ERROR_FILE_NOT_FOUND;
        DWORD seen = 0;
        // Children are counted in store order and the index-th one is returned, so each call scans
        // every key.
        for (const Key& k : store.keys) {
            if (!store.IsChild(k, parts)) continue;
            if (seen++ != index) continue;
            const LSTATUS rc = CopyName(k.parts.back(), name, cchName);
            // Classes are never stored: the class comes back as an empty string with length 0.
            if (rc == ERROR_SUCCESS && keyClass && cchClass && *cchClass > 0) keyClass[0] = 0;
            if (rc == ERROR_SUCCESS && cchClass) *cchClass = 0;
            return rc;
        }
        return ERROR_NO_MORE_ITEMS;
    });
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD cchClass, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLen,
                         LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                         LPDWORD securityDescriptor, void*) {
    const HKEY h = CheckedHandle(key);
    if (!h) return ERROR_INVALID_HANDLE;
    const std::vector<std::wstring> parts = PartsOf(*h, L"");
    return WithStore(false, [&](Store& store, bool&) -> LSTATUS {
        Key* k = store.Find(parts);
        // A root without an entry reports zero values but still counts its children.
        if (!k && parts.size() > 1) return ERROR_FILE_NOT_FOUND;
        DWORD nSub = 0, maxSub = 0, nValues = 0, maxName = 0, maxData = 0;
        for (const Key& c : store.keys) {
            if (!store.IsChild(c, parts)) continue;
            ++nSub;
            // Lengths are the size() of the stored names and data, in characters and bytes.
            maxSub = std::max(maxSub, static_cast<DWORD>(c.parts.back().size()));
        }
        if (k) {
            for (const Value& v : k->values) {
                ++nValues;
                maxName = std::max(maxName, static_cast<DWORD>(v.name.size()));
                maxData = std::max(maxData, static_cast<DWORD>(v.data.size()));
            }
        }
        if (keyClass && cchClass && *cchClass > 0) keyClass[0] = 0;
        if (cchClass) *cchClass = 0;
        if (subKeys) *subKeys = nSub;
        if (maxSubKeyLen) *maxSubKeyLen = maxSub;
        if (maxClassLen) *maxClassLen = 0;
        if (values) *values = nValues;
        if (maxValueNameLen) *maxValueNameLen = maxName;
        if (maxValueLen) *maxValueLen = maxData;
        if (securityDescriptor) *securityDescriptor = 0;
        return ERROR_SUCCESS;
    });
}

namespace zf::reg {

void SetRegistryStoreFile(const std::string& path) {
    // Takes effect on the next call; an empty path restores the default location.
    std::lock_guard<std::mutex> guard(Mutex());
    StoreOverride() = path;
}

std::string RegistryStoreFile() {
    std::lock_guard<std::mutex> guard(Mutex());
    return StoreOverride().empty() ? DefaultStoreFile() : StoreOverride();
}

// Encodes text as little-endian UTF-16 followed by one zero unit, or two for a multi-string. L"A"
// gives 41 00 00 00. U+1F600 becomes the surrogate pair D83D DE00. Code points above U+10FFFF
// become U+FFFD.
std::vector<uint8_t> TextToRegBytes(std::wstring_view text, bool multi) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t unit) {
        out.push_back(static_cast<uint8_t>(unit & 0xFFu));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    };
    for (wchar_t ch : text) {
        const uint32_t c = static_cast<uint32_t>(ch);
        if (c > 0x10FFFFu) {
            put(0xFFFDu);
        } else if (c > 0xFFFFu) {
            put(0xD800u + ((c - 0x10000u) >> 10));
            put(0xDC00u + ((c - 0x10000u) & 0x3FFu));
        } else {
            put(c);
        }
    }
    put(0);
    if (multi) put(0);
    return out;
}

// Reads little-endian UTF-16 units up to the first zero unit or the end; an odd trailing byte is
// ignored. A high surrogate followed by a low one becomes one character, so bytes 3D D8 00 DE give
// U+1F600. Any other surrogate becomes U+FFFD.
std::wstring RegBytesToText(const uint8_t* bytes, size_t count) {
    std::wstring out;
    if (!bytes) return out;
    const size_t units = count / 2;
    for (size_t i = 0; i < units; ++i) {
        const uint32_t u = bytes[2 * i] | (static_cast<uint32_t>(bytes[2 * i + 1]) << 8);
        if (u == 0) break;
        if (u >= 0xD800u && u < 0xDC00u && i + 1 < units) {
            const uint32_t lo = bytes[2 * i + 2] | (static_cast<uint32_t>(bytes[2 * i + 3]) << 8);
            if (lo >= 0xDC00u && lo < 0xE000u) {
                out += static_cast<wchar_t>(0x10000u + ((u - 0xD800u) << 10) + (lo - 0xDC00u));
                ++i;
                continue;
            }
        }
        out += static_cast<wchar_t>(u >= 0xD800u && u < 0xE000u ? 0xFFFDu : u);
    }
    return out;
}

} // namespace zf::reg
