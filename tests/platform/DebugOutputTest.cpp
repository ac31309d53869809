/*
 * Tests that OutputDebugStringW writes its text to standard error as UTF-8 straight away, unless a
 * CollectOutput scope is alive on the calling thread. In that case the text is held back and
 * written in one piece when the outermost scope ends, or once 64 kB have gathered. StderrPipe
 * points standard error at a pipe, so each Take returns what was written since the previous call.
 */
#include "platform/posix/DebugOutput.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Standard error into a pipe for the test's life, read without waiting.
class StderrPipe {
public:
    StderrPipe() {
        int fds[2];
        // O_NONBLOCK lets Take stop on an empty pipe instead of blocking; if this fails, both
        // descriptors stay -1, Ok reports false and the destructor restores nothing.
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
        ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
        // The original standard error is kept so the destructor can put it back after the test.
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[1]);
        m_read = fds[0];
    }
    ~StderrPipe() {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
        if (m_read >= 0) ::close(m_read);
    }
    bool Ok() const { return m_read >= 0; }
    // What has arrived so far.
    std::string Take() {
        std::string out;
        char buf[4096];
        // Reading stops when read returns 0 or fails with EAGAIN once the pipe is drained.
        for (ssize_t n; (n = ::read(m_read, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
        return out;
    }

private:
    int m_saved = -1;
    int m_read = -1;
};

TEST(DebugOutput, ACollectingThreadWritesItsTextsAtOnceWhenItIsDone) {
    StderrPipe err;
    ASSERT_TRUE(err.Ok());
    OutputDebugStringW(L"direct\n");
    EXPECT_EQ(err.Take(), "direct\n");
    {
        zf::debug::CollectOutput outer;
        OutputDebugStringW(L"one\n");
        {
            zf::debug::CollectOutput inner;
            OutputDebugStringW(L"two \u017e\n");
        }
        EXPECT_EQ(err.Take(), "") << "the inner scope's end writes nothing yet";
        // Another thread is not held back meanwhile.
        std::thread([] { OutputDebugStringW(L"other thread\n"); }).join();
        EXPECT_EQ(err.Take(), "other thread\n");
        OutputDebugStringW(L"three");
    }
    // The outer scope's end writes the inner scope's text too; U+017E comes out as the UTF-8 bytes
    // C5 BE.
    EXPECT_EQ(err.Take(), "one\ntwo \xC5\xBE\nthree");
    OutputDebugStringW(L"\n");
    EXPECT_EQ(err.Take(), "\n");
}

TEST(DebugOutput, CollectedTextIsWrittenOnceItGrowsLarge) {
    StderrPipe err;
    ASSERT_TRUE(err.Ok());
    const std::wstring line(1023, L'x');
    zf::debug::CollectOutput collect;
    std::string written;
    for (int i = 0; i < 64 && written.empty(); ++i) {
        OutputDebugStringW((line + L"\n").c_str());
        written = err.Take();
    }
    // Each line is 1023 'x' plus a newline, 1024 bytes, so the 64th line brings the total to
    // exactly 64 * 1024.
    EXPECT_EQ(written.size(), 64u * 1024) << "held back until 64 kB had gathered";
}

} // namespace
