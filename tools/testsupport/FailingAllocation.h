// Allocation failures on demand, for tests of what a program does when memory runs out at one place.
//
// A test program that uses these functions gets the global operator new and delete of
// FailingAllocation.cpp (the linker takes that file only into programs that call one of them): they
// allocate with malloc and free, as the library's own do, and, while armed, make one allocation of one
// thread fail with std::bad_alloc. Other threads and every other allocation are left alone, so the test
// picks the thread whose handler must cope (a worker's, by its thread id, or its own) and, by counting,
// the place in it: the n-th allocation of that thread after arming. A test that tries n = 1, 2, 3, ...
// until the failure no longer happens has tried every allocation of an operation.
#pragma once

#include <sys/types.h>

namespace zf::test {

// Arms: the nth allocation (n >= 1) that the thread nThreadId (its kernel id, as gettid gives it) makes
// from now on fails, once. Arming again replaces what was armed.
void FailNthAllocationOnThread(pid_t nThreadId, long n);
// The same for the calling thread.
void FailNthAllocationHere(long n);
// Disarms; true when the armed failure happened (since it was armed).
bool DisarmAllocationFailure();
// The calling thread's kernel id.
pid_t CurrentThreadId();

// Arms for the life of the object; Injected() tells whether the failure happened.
class ScopedAllocationFailure {
public:
    ScopedAllocationFailure(pid_t nThreadId, long n) { FailNthAllocationOnThread(nThreadId, n); }
    ~ScopedAllocationFailure() { Disarm(); }
    ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
    ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;

    // Disarms (once) and tells whether the failure happened.
    bool Disarm() {
        if (m_armed) {
            m_injected = DisarmAllocationFailure();
            m_armed = false;
        }
        return m_injected;
    }

private:
    bool m_armed = true;
    bool m_injected = false;
};

} // namespace zf::test
