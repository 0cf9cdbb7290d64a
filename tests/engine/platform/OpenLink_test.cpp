/*
 * Runs a table of addresses through IsWebLink and OpenLink, checking the return values, the
 * recorded links and the number of log lines. The fixture resets the recorded links and redirects
 * the log around each case, so one case's results can't leak into the next.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/OpenLink.h"

namespace engine::testing {
namespace {

struct LinkCase {
    const char* url;
    bool web;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in LinkCase's namespace;
// without it a failing case is shown as raw bytes.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << '"' << c.url << '"';
}

class OpenLinkTest : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override {
        ResetOpenedLinksForTests();
        // The sink captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed.
        _previous = SetLogSink([this](LogLevel, std::string_view m) { _log.emplace_back(m); });
    }
    void TearDown() override {
        SetLogSink(_previous);
        ResetOpenedLinksForTests();
    }
    std::vector<std::string> _log;
    LogSink _previous;
};

// Headless (no video): nothing opens, web links are recorded, anything else is refused aloud.
TEST_P(OpenLinkTest, OnlyWebLinksAreTakenAndRecorded) {
    const LinkCase& c = GetParam();
    EXPECT_EQ(IsWebLink(c.url), c.web);
    EXPECT_FALSE(OpenLink(c.url)) << "never opened without a window";
    EXPECT_EQ(OpenedLinks(), c.web ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    // OpenLink returns false for both kinds, so the log tells them apart: one line for a refusal,
    // none for a web link.
    EXPECT_EQ(_log.size(), c.web ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Links, OpenLinkTest,
    ::testing::Values(LinkCase{"https://gearstack.example/terms", true},
                      LinkCase{"HTTP://gearstack.example/privacy?x=1#top", true},
                      LinkCase{"https://gearstack.example", true}, LinkCase{"file:///etc/passwd", false},
                      LinkCase{"javascript:alert(1)", false}, LinkCase{"mailto:someone@example.com", false},
                      LinkCase{"ftp://gearstack.example/", false}, LinkCase{"gearstack.example/terms", false},
                      LinkCase{"https://", false}, LinkCase{"https:///etc/passwd", false},
                      LinkCase{"https://gearstack.example/a b", false},
                      LinkCase{"https://gearstack.example/\n--help", false}, LinkCase{"", false}));

} // namespace
} // namespace engine::testing
