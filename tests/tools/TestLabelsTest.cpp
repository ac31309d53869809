// The netns label: which tests the source scan finds, and the check that stops a test entering a
// namespace without the label.
#include "support/ScopedEnv.h"
#include "tools/testsupport/NetNsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tests of a source file that the scan counts as entering a namespace, as cmake prints them.
std::string NetnsTestsOf(const std::string& source) {
    const std::string script = ::testing::TempDir() + "zf-netns-labels-" + std::to_string(::getpid()) + ".cmake";
    std::ofstream(script) << "include(\"" ZF_TEST_LABELS_SCRIPT "\")\n"
                          << "zf_netns_tests(found \"" << source << "\")\n"
                          << "message(\"[${found}]\")\n";
    std::string out;
    if (FILE* p = ::popen(("\"" ZF_CMAKE_COMMAND "\" -P " + script + " 2>&1").c_str(), "r")) {
        char buf[512];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    std::remove(script.c_str());
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

ino_t OwnNetNamespace() {
    struct stat st {};
    return ::stat("/proc/thread-self/ns/net", &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST(TestLabels, TheScanFindsTheTestsThatEnterANamespace) {
    EXPECT_EQ(NetnsTestsOf(ZF_NETNS_LABEL_SAMPLE),
              "[Sample.Enters;Sample.ThroughAHelper;NetFixture.FromTheFixture;DerivedFixture.FromTheBaseFixture;"
              "Param.Entered]");
}

TEST(TestLabels, OnlyTestsLabelledNetnsMayEnterUnderCtest) {
    zf::test::ScopedEnv labels("ZF_TEST_LABELS");
    ::unsetenv("ZF_TEST_LABELS");
    EXPECT_EQ(zf::test::NetnsLabelProblem(), "");
    ::setenv("ZF_TEST_LABELS", "tools,netns", 1);
    EXPECT_EQ(zf::test::NetnsLabelProblem(), "");
    ::setenv("ZF_TEST_LABELS", "netns_later,tools", 1);
    EXPECT_NE(zf::test::NetnsLabelProblem().find("lacks the label netns (it has netns_later,tools)"), std::string::npos);

    // The fixture refuses before anything changes.
    ::setenv("ZF_TEST_LABELS", "tools", 1);
    const ino_t before = OwnNetNamespace();
    zf::test::NetNsFixture net;
    EXPECT_EQ(net.Enter(), zf::test::NetNsStatus::Failed);
    EXPECT_NE(net.Error().find("lacks the label netns"), std::string::npos) << net.Error();
    EXPECT_EQ(OwnNetNamespace(), before);
}
