// The program's global operator new and delete while it uses FailingAllocation.h: malloc and free, with
// one armed failure. The aligned forms stay the runtime's own (they pair only with each other).
#include "tools/testsupport/FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<pid_t> g_armedThread{0};  // 0: nothing armed
std::atomic<long> g_allocationsLeft{0};
std::atomic<bool> g_injected{false};

// Whether this allocation is the one to fail; counts the armed thread's allocations.
bool FailThisAllocation() noexcept {
    const pid_t armed = g_armedThread.load(std::memory_order_acquire);
    if (armed == 0 || armed != zf::test::CurrentThreadId()) return false;
    if (g_allocationsLeft.fetch_sub(1, std::memory_order_relaxed) != 1) return false;
    g_armedThread.store(0, std::memory_order_relaxed);
    g_injected.store(true, std::memory_order_release);
    return true;
}

void* Allocate(std::size_t n) noexcept {
    if (FailThisAllocation()) return nullptr;
    return std::malloc(n ? n : 1);
}

void* AllocateOrThrow(std::size_t n) {
    void* p = Allocate(n);
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

namespace zf::test {

pid_t CurrentThreadId() {
    static thread_local pid_t id = 0;
    if (id == 0) id = static_cast<pid_t>(::syscall(SYS_gettid));
    return id;
}

void FailNthAllocationOnThread(pid_t nThreadId, long n) {
    g_armedThread.store(0, std::memory_order_relaxed);
    g_injected.store(false, std::memory_order_relaxed);
    g_allocationsLeft.store(n, std::memory_order_relaxed);
    if (n >= 1) g_armedThread.store(nThreadId, std::memory_order_release);
}

void FailNthAllocationHere(long n) { FailNthAllocationOnThread(CurrentThreadId(), n); }

bool DisarmAllocationFailure() {
    g_armedThread.store(0, std::memory_order_relaxed);
    return g_injected.exchange(false, std::memory_order_acq_rel);
}

} // namespace zf::test

void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
