// Links come from the network: only web pages reach the desktop's opener.

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "online/OpenLink.h"
#include "support/FakePlatform.h"

namespace qv {
namespace {

// Each case pairs a link text with the one address the opener should receive. The name serves both
// gtest's value printout and the generated test name.
struct LinkTarget {
    const char* name;
    friend void PrintTo(const LinkTarget& c, std::ostream* os) { *os << c.name; }
    QString target;
    QString opened;  // the address handed to the opener; empty: nothing is opened
};

class OpenLinkTest : public ::testing::TestWithParam<LinkTarget> {};

TEST_P(OpenLinkTest, OpensOnlyWebPages)
{
    const LinkTarget& c = GetParam();
    test::FakeProgram fake;
    // OpenLink gets the fake program, so any address it opens lands in the fake shell's list
    // instead of reaching a desktop opener.
    OpenLink(fake.program, c.target);
    const QList<QUrl>& opened = fake.outside.shell.opened;
    if (c.opened.isEmpty()) {
        // value(0) returns an empty QUrl on an empty list, so the failure message can safely print
        // the first address that was wrongly opened.
        EXPECT_TRUE(opened.isEmpty()) << opened.value(0).toString().toStdString();
    } else {
        // The assertion stops the case before first() could run on an empty list.
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.first().toString(), c.opened);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenLinkTest,
    ::testing::Values(LinkTarget{"https_page", "https://ravelin.example.test/",
                                 "https://ravelin.example.test/"},
                      LinkTarget{"http_page_with_query_and_fragment", "http://a.example/p?x=1#top",
                                 "http://a.example/p?x=1#top"},
                      LinkTarget{"scheme_in_capitals", "HTTPS://A.example/", "https://a.example/"},
                      LinkTarget{"blanks_around_are_dropped", "  https://v.example/watch \r\n",
                                 "https://v.example/watch"},
                      LinkTarget{"empty", "", ""}, LinkTarget{"only_blanks", "   ", ""},
                      LinkTarget{"file_address", "file:///etc/passwd", ""},
                      LinkTarget{"absolute_path", "/usr/bin/xterm", ""},
                      LinkTarget{"windows_program", "C:\\Windows\\System32\\calc.exe", ""},
                      LinkTarget{"network_share", "\\\\server\\share\\run.exe", ""},
                      LinkTarget{"relative_name", "calc.exe", ""},
                      LinkTarget{"javascript", "javascript:alert(1)", ""},
                      LinkTarget{"data", "data:text/html,<script>alert(1)</script>", ""},
                      LinkTarget{"mail", "mailto:someone@example.test", ""},
                      LinkTarget{"ftp", "ftp://files.example/x", ""},
                      LinkTarget{"smb", "smb://server/share", ""},
                      LinkTarget{"web_scheme_without_host", "https:///etc/passwd", ""},
                      LinkTarget{"bare_web_scheme", "http:", ""},
                      LinkTarget{"space_in_host", "https://exa mple.test/", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
