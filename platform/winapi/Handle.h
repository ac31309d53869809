// Handles of waitable system objects (events, processes) and the platform's wait on them.
//
// A HANDLE is an opaque number that names a CKernelObject in a process-wide table. The table holds a
// reference to the object, so an object lives while any handle or any running wait still refers to it;
// CloseHandle drops the handle's reference. A closed or made-up handle is never dereferenced: calls on
// it fail with ERROR_INVALID_HANDLE, as on the platform. Handle numbers are never reused.
#pragma once

#include "platform/winapi/CString.h"

#include <memory>

using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
constexpr DWORD WAIT_ABANDONED = 0x00000080u;
constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Something a thread can wait for.
class CKernelObject {
public:
    CKernelObject() = default;
    CKernelObject(const CKernelObject&) = delete;
    CKernelObject& operator=(const CKernelObject&) = delete;
    virtual ~CKernelObject() = default;

    // Waits up to nMilliseconds (INFINITE: no limit) for the object to be signalled: WAIT_OBJECT_0 or
    // WAIT_TIMEOUT. A successful wait on an auto-reset object consumes its signal.
    virtual DWORD Wait(DWORD nMilliseconds) = 0;
};

namespace zf::handles {
// Enters an object in the table and returns its new handle (null when obj is null or memory is short).
HANDLE Open(std::shared_ptr<CKernelObject> obj);
// The object a handle names, or null (with ERROR_INVALID_HANDLE set) for an invalid handle.
std::shared_ptr<CKernelObject> Lookup(HANDLE h);
template <class T>
std::shared_ptr<T> LookupAs(HANDLE h) { return std::dynamic_pointer_cast<T>(Lookup(h)); }
// Number of open handles (for tests that check nothing is left open).
size_t OpenCount();
} // namespace zf::handles

// Closes a handle; FALSE (ERROR_INVALID_HANDLE) for a handle that is not open.
BOOL CloseHandle(HANDLE hObject);
// WAIT_OBJECT_0 when signalled within the time, WAIT_TIMEOUT when not, WAIT_FAILED (with
// ERROR_INVALID_HANDLE) for an invalid handle.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
