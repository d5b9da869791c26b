// The service's request reader: what it takes, what it refuses and with which
// status, wherever the bytes are split.

#include <gtest/gtest.h>

#include <QByteArray>
#include <string>

#include "HttpRequestParser.h"

namespace qvservice {
namespace {

using State = HttpRequestParser::State;

// A literal with every byte, NULs included.
template <std::size_t N>
QByteArray raw(const char (&text)[N])
{
    // Using N - 1 drops only the literal's closing NUL and keeps the embedded ones, which a plain
    // const char* constructor would stop at.
    return QByteArray(text, N - 1);
}

// The consumed field adds up what each feed reported taking, and request is filled only when the
// parse ends Done.
struct Outcome {
    State state = State::NeedMore;
    int status = 0;
    qsizetype consumed = 0;
    HttpRequest request;
};

// Feeds `bytes` in pieces cut at `cuts` (ascending offsets).
Outcome parse(const QByteArray& bytes, const QList<qsizetype>& cuts = {})
{
    HttpRequestParser parser;
    Outcome outcome;
    qsizetype from = 0;
    // The total size is appended so the last piece runs to the end. For example, 10 bytes cut at
    // {3} are fed as [0,3) and then [3,10).
    QList<qsizetype> ends = cuts;
    ends.append(bytes.size());
    for (const qsizetype end : ends) {
        // A feed may take fewer bytes than it is given once a request ends; the bytes after that
        // belong to the next request.
        const qsizetype used = parser.feed(bytes.constData() + from, end - from);
        EXPECT_LE(used, end - from);
        outcome.consumed += used;
        // Once the parser reaches Done or Failed, the remaining pieces are not offered, so
        // consumed counts only what the parser took.
        if (parser.state() != State::NeedMore) break;
        // The loop moves from forward past the whole piece, so a parser that took only part of a
        // piece while still NeedMore would silently lose bytes.
        EXPECT_EQ(used, end - from) << "a request still under way takes every byte";
        from = end;
    }
    outcome.state = parser.state();
    outcome.status = parser.errorStatus();
    if (outcome.state == State::Done) outcome.request = parser.request();
    return outcome;
}

// With cuts at 1 to size-1, every piece is exactly one byte long; empty input gives no cuts and a
// single empty feed.
Outcome parseByteByByte(const QByteArray& bytes)
{
    QList<qsizetype> cuts;
    for (qsizetype i = 1; i < bytes.size(); ++i) cuts.append(i);
    return parse(bytes, cuts);
}

// PrintTo makes gtest show the case's name instead of dumping its raw bytes.
struct Case {
    const char* name;
    QByteArray bytes;
    State state;
    int status;  // when Failed
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

const QByteArray kGet = "GET /status?version=2.0&app=qv HTTP/1.1\r\nHost: h\r\n\r\n";

// For the oversized cases no body bytes follow the header, so a 413 can come only from the
// Content-Length value. The smuggling cases carry a second request inside the body, and the parser
// must refuse the whole message rather than pick one framing.
const Case kCases[] = {
    // Taken.
    {"get", kGet, State::Done, 0},
    {"post_with_body", "POST /status-post HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello",
     State::Done, 0},
    {"absolute_form", "GET http://h:8787/links?app=qv HTTP/1.1\r\nHost: h\r\n\r\n", State::Done, 0},
    {"http10_without_host", "GET /probe HTTP/1.0\r\n\r\n", State::Done, 0},
    {"blank_line_before", "\r\n\r\n" + kGet, State::Done, 0},
    {"tab_and_8bit_in_value", "GET / HTTP/1.1\r\nHost: h\r\nX-A: \ta\tb \xc3\xa7 \r\n\r\n",
     State::Done, 0},
    {"later_minor_version", "GET / HTTP/1.7\r\nHost: h\r\n\r\n", State::Done, 0},
    {"empty_body", "POST /status-post HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n",
     State::Done, 0},
    // Malformed.
    {"bare_lf", "GET / HTTP/1.1\nHost: h\n\n", State::Failed, 400},
    {"bare_lf_in_headers", "GET / HTTP/1.1\r\nHost: h\n\r\n", State::Failed, 400},
    {"bare_cr", "GET / HTTP/1.1\r\nHost: h\rX: y\r\n\r\n", State::Failed, 400},
    {"double_blank_in_request_line", "GET  / HTTP/1.1\r\nHost: h\r\n\r\n", State::Failed, 400},
    {"no_version", "GET /\r\nHost: h\r\n\r\n", State::Failed, 400},
    {"lower_case_version", "GET / http/1.1\r\nHost: h\r\n\r\n", State::Failed, 400},
    {"long_version", "GET / HTTP/1.10\r\nHost: h\r\n\r\n", State::Failed, 400},
    {"relative_target", "GET status HTTP/1.1\r\nHost: h\r\n\r\n", State::Failed, 400},
    {"absolute_form_without_host", "GET http:///status HTTP/1.1\r\nHost: h\r\n\r\n", State::Failed,
     400},
    {"control_in_target", "GET /st\x01tus HTTP/1.1\r\nHost: h\r\n\r\n", State::Failed, 400},
    {"8bit_in_target", "GET /st\xc3\xa1tus HTTP/1.1\r\nHost: h\r\n\r\n", State::Failed, 400},
    {"bad_method", "GE(T / HTTP/1.1\r\nHost: h\r\n\r\n", State::Failed, 400},
    {"header_without_colon", "GET / HTTP/1.1\r\nHost: h\r\nNoColon\r\n\r\n", State::Failed, 400},
    {"header_without_name", "GET / HTTP/1.1\r\nHost: h\r\n: x\r\n\r\n", State::Failed, 400},
    {"blank_before_colon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", State::Failed, 400},
    {"folded_header", "GET / HTTP/1.1\r\nHost: h\r\nX-A: a\r\n b\r\n\r\n", State::Failed, 400},
    {"control_in_value", "GET / HTTP/1.1\r\nHost: h\x01\r\n\r\n", State::Failed, 400},
    {"nul_in_value", raw("GET / HTTP/1.1\r\nHost: h\0x\r\n\r\n"), State::Failed, 400},
    {"http11_without_host", "GET / HTTP/1.1\r\nX: y\r\n\r\n", State::Failed, 400},
    {"two_hosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", State::Failed, 400},
    {"blank_lines_only", "\r\n\r\n\r\n\r\n\r\n\r\n", State::Failed, 400},
    {"length_not_a_number", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: abc\r\n\r\n",
     State::Failed, 400},
    {"length_negative", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: -1\r\n\r\n", State::Failed,
     400},
    {"length_with_sign", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: +5\r\n\r\nhello",
     State::Failed, 400},
    {"length_list", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5, 5\r\n\r\nhello",
     State::Failed, 400},
    {"two_lengths", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\n",
     State::Failed, 400},
    {"version_2", "GET / HTTP/2.0\r\nHost: h\r\n\r\n", State::Failed, 505},
    {"unknown_expectation", "POST / HTTP/1.1\r\nHost: h\r\nExpect: 200-ok\r\n\r\n", State::Failed,
     417},
    // Smuggled: the body holds a second request for whoever reads the other framing.
    {"length_and_chunked",
     "POST /status-post HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\nTransfer-Encoding: "
     "chunked\r\n\r\n0\r\n\r\nGET /links HTTP/1.1\r\nHost: h\r\n\r\n",
     State::Failed, 400},
    {"chunked_and_length",
     "POST /status-post HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nContent-Length: "
     "40\r\n\r\n0\r\n\r\n",
     State::Failed, 400},
    {"chunked", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
     State::Failed, 411},
    {"other_coding", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip\r\n\r\n", State::Failed,
     501},
    // Oversized: refused at the header, before any byte of the body.
    {"body_over_cap", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 65537\r\n\r\n", State::Failed,
     413},
    {"length_past_64_bits",
     "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 99999999999999999999999999\r\n\r\n",
     State::Failed, 413},
};

class ParserCases : public ::testing::TestWithParam<Case> {};

// A request of n bytes is parsed n + 1 times in all: whole, one byte at a time, and split once at
// each of the n - 1 inner offsets. All of these must agree on state and status.
TEST_P(ParserCases, SameOutcomeWholeAndSplitAtEveryByte)
{
    const Case& c = GetParam();
    const Outcome whole = parse(c.bytes);
    EXPECT_EQ(whole.state, c.state);
    if (c.state == State::Failed) {
        EXPECT_EQ(whole.status, c.status);
    } else {
        // Each Done row holds exactly one request and nothing after it, so the whole input must be
        // taken. A Failed parse may stop early, so its consumed count is not checked.
        EXPECT_EQ(whole.consumed, c.bytes.size());
    }

    const Outcome bytes = parseByteByByte(c.bytes);
    EXPECT_EQ(bytes.state, whole.state);
    EXPECT_EQ(bytes.status, whole.status);
    // For Failed rows these compare two default requests. For Done rows they check that splitting
    // changes neither the path nor the body.
    EXPECT_EQ(bytes.request.path, whole.request.path);
    EXPECT_EQ(bytes.request.body, whole.request.body);
    for (qsizetype cut = 1; cut < c.bytes.size(); ++cut) {
        const Outcome two = parse(c.bytes, {cut});
        EXPECT_EQ(two.state, whole.state) << "cut at " << cut;
        EXPECT_EQ(two.status, whole.status) << "cut at " << cut;
    }
}

// gtest accepts only letters, digits and underscores in parameter names, which is why the table's
// names are written with underscores.
INSTANTIATE_TEST_SUITE_P(Requests, ParserCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The absolute form loses its scheme and host regardless of case, and a target with no path gets
// "/". A lone "?" survives in pathAndQuery. Keep-alive defaults to on for 1.1 and off for 1.0. A
// "close" anywhere in any Connection list, in any case, turns it off, and keep-alive turns it on
// for 1.0.
TEST(HttpRequestParser, ReadsTheRequestsParts)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray method, path, query, pathAndQuery, body;
        bool keepAlive;
    } cases[] = {
        {"get", kGet, "GET", "/status", "version=2.0&app=qv", "/status?version=2.0&app=qv", "",
         true},
        {"absolute_form_loses_scheme_and_host",
         "GET HTTP://h:8787/links?app=qv HTTP/1.1\r\nHost: h\r\n\r\n", "GET", "/links", "app=qv",
         "/links?app=qv", "", true},
        {"absolute_form_without_path", "GET http://h?x HTTP/1.1\r\nHost: h\r\n\r\n", "GET", "/",
         "x", "/?x", "", true},
        {"empty_query_kept", "GET /links? HTTP/1.1\r\nHost: h\r\n\r\n", "GET", "/links", "",
         "/links?", "", true},
        {"post", raw("POST /status-post HTTP/1.1\r\nHost: h\r\nContent-Length: 6\r\n\r\na\r\nb\0c"),
         "POST", "/status-post", QByteArray(), "/status-post", raw("a\r\nb\0c"), true},
        {"close", "GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", "GET", "/",
         QByteArray(), "/", "", false},
        {"close_among_others",
         "GET / HTTP/1.1\r\nHost: h\r\nConnection: Keep-Alive\r\nConnection: x, CLOSE\r\n\r\n",
         "GET", "/", QByteArray(), "/", "", false},
        {"http10_closes", "GET / HTTP/1.0\r\n\r\n", "GET", "/", QByteArray(), "/", "", false},
        {"http10_keep_alive", "GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "GET", "/",
         QByteArray(), "/", "", true},
    };
    for (const auto& c : cases) {
        const Outcome outcome = parse(c.bytes);
        ASSERT_EQ(outcome.state, State::Done) << c.name;
        EXPECT_EQ(outcome.request.method, c.method) << c.name;
        EXPECT_EQ(outcome.request.path, c.path) << c.name;
        EXPECT_EQ(outcome.request.query, c.query) << c.name;
        EXPECT_EQ(outcome.request.pathAndQuery(), c.pathAndQuery) << c.name;
        // In the "post" case the body's 6 bytes (a, CR, LF, b, NUL, c) come back exactly as sent,
        // because only Content-Length frames the body.
        EXPECT_EQ(outcome.request.body, c.body) << c.name;
        EXPECT_EQ(outcome.request.keepAlive, c.keepAlive) << c.name;
    }
}

// Names are looked up in lower case, and spaces and tabs around a value are trimmed. A missing
// header reads as empty. "100-continue" is accepted and flagged, while an unknown expectation
// fails with 417.
TEST(HttpRequestParser, HeadersAreKeptByLowerCaseNameWithBlanksTrimmed)
{
    const Outcome outcome = parse(
        "POST /status-post HTTP/1.1\r\nHost: h\r\nContent-TYPE:  \ttext/plain \t\r\n"
        "Expect: 100-continue\r\nContent-Length: 2\r\n\r\nab");
    ASSERT_EQ(outcome.state, State::Done);
    EXPECT_EQ(outcome.request.header("content-type"), QByteArray("text/plain"));
    EXPECT_EQ(outcome.request.header("host"), QByteArray("h"));
    EXPECT_TRUE(outcome.request.header("x-absent").isEmpty());
    EXPECT_TRUE(outcome.request.expectsContinue);
    EXPECT_EQ(outcome.request.body, QByteArray("ab"));
}

TEST(HttpRequestParser, StopsAtTheEndOfOneRequestAndReadsTheNextAfterReset)
{
    const QByteArray first =
        "POST /status-post HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc";
    const QByteArray second = "GET /links HTTP/1.1\r\nHost: h\r\n\r\n";
    const QByteArray both = first + second;
    HttpRequestParser parser;
    EXPECT_FALSE(parser.started());
    // Content-Length 3 ends the first request right after "abc", so used equals first.size() and
    // the second request is left untaken.
    const qsizetype used = parser.feed(both);
    ASSERT_EQ(parser.state(), State::Done);
    EXPECT_EQ(used, first.size());
    EXPECT_EQ(parser.request().body, QByteArray("abc"));
    EXPECT_EQ(parser.feed(both.mid(used)), 0) << "nothing is taken once done";
    // A parser that is Done takes nothing until reset(), which also clears started() and drops the
    // previous request's body.
    parser.reset();
    EXPECT_FALSE(parser.started());
    EXPECT_EQ(parser.feed(both.mid(used)), second.size());
    ASSERT_EQ(parser.state(), State::Done);
    EXPECT_EQ(parser.request().path, QByteArray("/links"));
    EXPECT_TRUE(parser.request().body.isEmpty());
}

// Each cap holds before the end of what breaks it arrives: nothing waits for a line
// end or a body that would be too large to keep.
TEST(HttpRequestParser, RefusesAnOversizedPartAsSoonAsItPassesTheCap)
{
    // Default-constructed limits are the parser's own caps, so the test follows them if they
    // change.
    const HttpRequestParser::Limits limits;
    const struct {
        const char* name;
        QByteArray start;  // then filler bytes without a line end
        qsizetype cap;     // bytes of filler that still fit
        int status;
    } cases[] = {
        {"request_line", "GET /", limits.requestLine - 5, 414},
        {"header_line", "GET / HTTP/1.1\r\nX-Long: ", limits.headerBytes - 10, 431},
    };
    for (const auto& c : cases) {
        HttpRequestParser parser;
        parser.feed(c.start);
        const QByteArray filler(c.cap, 'a');
        EXPECT_EQ(parser.feed(filler), filler.size()) << c.name;
        EXPECT_EQ(parser.state(), State::NeedMore) << c.name;
        // A megabyte more arrives in pieces: the first piece past the cap is refused.
        for (int i = 0; i < 256 && parser.state() == State::NeedMore; ++i)
            parser.feed(QByteArray(4096, 'a'));
        EXPECT_EQ(parser.state(), State::Failed) << c.name;
        EXPECT_EQ(parser.errorStatus(), c.status) << c.name;
    }

    // Many short headers add up to the block's cap too.
    HttpRequestParser parser;
    QByteArray request = "GET / HTTP/1.1\r\nHost: h\r\n";
    // Each added header line is a little over 100 bytes, and lines are added until the request is
    // larger than the header cap, so the block overflows with no single line being long.
    for (int i = 0; i < 2000 && request.size() <= limits.headerBytes; ++i)
        request += "X-" + QByteArray::number(i) + ": " + QByteArray(100, 'v') + "\r\n";
    parser.feed(request + "\r\n");
    EXPECT_EQ(parser.errorStatus(), 431);

    // And so does their number.
    QByteArray many = "GET / HTTP/1.1\r\nHost: h\r\n";
    // Together with Host this makes headerCount + 1 header lines, one more than the count allows,
    // and every one of them is short.
    for (int i = 0; i < limits.headerCount; ++i) many += "A: b\r\n";
    HttpRequestParser counted;
    counted.feed(many + "\r\n");
    EXPECT_EQ(counted.errorStatus(), 431);
}

TEST(HttpRequestParser, BodyUpToTheCapIsTaken)
{
    // A body of exactly the cap's size is accepted, so the cap counts as inclusive.
    const qsizetype cap = HttpRequestParser::Limits{}.body;
    const QByteArray body(cap, 'b');
    const Outcome outcome = parse("POST /status-post HTTP/1.1\r\nHost: h\r\nContent-Length: " +
                                  QByteArray::number(cap) + "\r\n\r\n" + body);
    ASSERT_EQ(outcome.state, State::Done);
    EXPECT_EQ(outcome.request.body, body);
}

TEST(HttpRequestParser, ABodyStillComingIsSeenAsSuch)
{
    HttpRequestParser parser;
    parser.feed("POST /status-post HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\n");
    EXPECT_EQ(parser.state(), State::NeedMore);
    // After the blank line the parser reports being in the body and already has the path, though
    // the request is not yet Done.
    EXPECT_TRUE(parser.inBody());
    EXPECT_TRUE(parser.started());
    EXPECT_EQ(parser.request().path, QByteArray("/status-post"));
    parser.feed("0123456789");
    EXPECT_EQ(parser.state(), State::Done);
}

}  // namespace
}  // namespace qvservice
