// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpError.h"
#include "http/HttpTarget.h"

#include <gtest/gtest.h>

namespace nimbrell {
namespace {

struct TargetCase {
    const char* current; // empty: first request of a Get
    const char* url;
    const char* requestTarget;
    const char* hostHeader;
};

class ResolveTargetTest : public testing::TestWithParam<TargetCase> { };

TEST_P(ResolveTargetTest, GivesRequestLineTargetAndHostHeader)
{
    const auto& row = GetParam();
    HttpTarget current;
    if (*row.current)
        current = ResolveTarget({}, row.current);
    HttpTarget target = ResolveTarget(current, row.url);
    EXPECT_EQ(target.RequestTarget(), row.requestTarget);
    EXPECT_EQ(target.HostHeader(), row.hostHeader);
}

INSTANTIATE_TEST_SUITE_P(Urls, ResolveTargetTest,
    testing::Values(
        TargetCase { "", "http://example.org/data/101010100.html", "/data/101010100.html", "example.org" },
        TargetCase { "", "http://example.org", "/", "example.org" },
        TargetCase { "", "HTTP://Example.org:8080/a/b?x=1&y=2#frag", "/a/b?x=1&y=2", "Example.org:8080" },
        TargetCase { "", "http://example.org:80/", "/", "example.org" },
        TargetCase { "", "http://user:secret@example.org/p", "/p", "example.org" },
        TargetCase { "", "https://example.org/v1/forecast?a=1", "/v1/forecast?a=1", "example.org" },
        TargetCase { "", "https://example.org:80/", "/", "example.org:80" },
        TargetCase { "", "http://example.org:443/", "/", "example.org:443" },
        // Redirect targets resolve against the current target.
        TargetCase { "http://h:81/a/b/c.html?q", "/x/y.html", "/x/y.html", "h:81" },
        TargetCase { "http://h:81/a/b/c.html?q", "d.html", "/a/b/d.html", "h:81" },
        TargetCase { "http://h:81/a/b/c.html?q", "../d.html?r=1", "/a/d.html?r=1", "h:81" },
        TargetCase { "http://h:81/a/b/c.html?q", "?r=2", "/a/b/c.html?r=2", "h:81" },
        TargetCase { "http://h:81/a/b/c.html", "http://other/z", "/z", "other" },
        TargetCase { "http://h:81/a/b/c.html", "//other:82/z", "/z", "other:82" },
        // Between http and https the default port follows the scheme.
        TargetCase { "http://h/a/", "https://h/b", "/b", "h" },
        TargetCase { "https://h/a/", "//other/z", "/z", "other" },
        TargetCase { "https://h:8443/a/", "/z", "/z", "h:8443" },
        TargetCase { "http://h/a/", "/../../etc/x", "/etc/x", "h" },
        TargetCase { "http://h/a/", "b//./c", "/a/b//c", "h" },
        // Bytes that would split the request line never reach the wire raw.
        TargetCase { "http://h/", "/a b\r\nX-Injected: 1", "/a%20b%0D%0AX-Injected:%201", "h" }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ResolveTarget, PortFollowsTheScheme)
{
    EXPECT_EQ(ResolveTarget({}, "https://example.org/").port, 443);
    EXPECT_EQ(ResolveTarget({}, "http://example.org/").port, 80);
    EXPECT_EQ(ResolveTarget(ResolveTarget({}, "https://h/a/"), "/b").port, 443);
}

TEST(ResolveTarget, RefusesWhatCannotBeFetched)
{
    for (const char* url : { "ftp://example.org/", "example.org/x", "", "http://h:99999/",
             "http://h:abc/", "http://bad host/" }) {
        EXPECT_THROW(ResolveTarget({}, url), HttpError) << url;
    }
}

}
}
