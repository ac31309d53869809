// The boundary of a handler that nothing may leave: a thread's entry, a message or event handler, a
// callback that C code or a toolkit calls.
#pragma once

#include <exception>

namespace zf {

// Runs fn; an exception it lets out goes no further: onException gets its text (what() of a standard
// exception, such as "std::bad_alloc", else "unknown exception") instead. true when fn returned by
// itself. onException must not throw (it runs inside the handler of the exception).
template <class Fn, class OnException>
bool RunCatching(Fn&& fn, OnException&& onException) noexcept {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        onException(e.what());
    } catch (...) {
        onException("unknown exception");
    }
    return false;
}

} // namespace zf
