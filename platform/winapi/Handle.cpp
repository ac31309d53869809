/*
 * Keeps the process-wide handle table. Open stores a shared_ptr under the next number, stepping by
 * 4 from 0x1000. Lookup and CloseHandle find or remove the entry under the table's mutex.
 * WaitForSingleObject takes its own reference through Lookup before waiting, so a concurrent
 * CloseHandle cannot destroy the object during the wait.
 */
#include "platform/winapi/Handle.h"

#include "platform/winapi/SystemError.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<CKernelObject>> objects;
    std::uintptr_t next = 0x1000;  // multiples of 4 from here, like the platform's, never 0 or -1
};

// Never destroyed: handles may be closed by static destructors or threads still running at exit.
Table& GetTable() {
    static Table* const table = new Table;
    return *table;
}

} // namespace

namespace zf::handles {

HANDLE Open(std::shared_ptr<CKernelObject> obj) {
    if (!obj) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Table& t = GetTable();
    std::lock_guard<std::mutex> g(t.lock);
    try {
        const std::uintptr_t id = t.next;
        // emplace may throw bad_alloc. next advances only after the insert succeeds, so a failed
        // insert uses up no number.
        t.objects.emplace(id, std::move(obj));
        t.next += 4;
        return reinterpret_cast<HANDLE>(id);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

std::shared_ptr<CKernelObject> Lookup(HANDLE h) {
    Table& t = GetTable();
    std::lock_guard<std::mutex> g(t.lock);
    const auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

size_t OpenCount() {
    Table& t = GetTable();
    std::lock_guard<std::mutex> g(t.lock);
    return t.objects.size();
}

} // namespace zf::handles

BOOL CloseHandle(HANDLE hObject) {
    std::shared_ptr<CKernelObject> last;  // released outside the table lock
    Table& t = GetTable();
    // Declared after last, so the guard is destroyed first and the object's destructor runs with
    // the lock already released.
    std::lock_guard<std::mutex> g(t.lock);
    const auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(hObject));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    last = std::move(it->second);
    t.objects.erase(it);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    const std::shared_ptr<CKernelObject> obj = zf::handles::Lookup(hHandle);
    if (!obj) return WAIT_FAILED;
    // Wait runs without the table lock held.
    return obj->Wait(dwMilliseconds);
}
