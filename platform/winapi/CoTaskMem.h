// Status codes and the task allocator of the desktop platform's component model, as far as the library
// hands buffers and results through them.
//
// Task memory is plain C heap memory here: CoTaskMemAlloc is malloc and CoTaskMemFree is free, so a buffer
// from one is released with the other, whichever module allocated it.
#pragma once

#include <cstdint>
#include <cstdlib>

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// A system error number (errno or a platform error code) as a status: 0x80070000 plus the low 16 bits;
// 0 stays S_OK, and a value that already is a failure status passes unchanged.
inline constexpr HRESULT HRESULT_FROM_WIN32(uint32_t err) {
    if (static_cast<HRESULT>(err) <= 0) return static_cast<HRESULT>(err);
    return static_cast<HRESULT>((err & 0xFFFFu) | 0x80070000u);
}

inline void* CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
inline void CoTaskMemFree(void* p) { std::free(p); }
