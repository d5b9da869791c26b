/*
 * Reads one HTTP/1.x request from bytes fed in pieces of any size, keeping each unfinished line in
 * m_line until its LF arrives. feed() passes each complete line to takeLine(), which sends it to
 * takeRequestLine() or takeHeaderLine() according to m_phase. The blank line ends the head, and
 * finishHead() then checks the framing and either marks the request Done or switches to the Body
 * phase. fail() ends all parsing for the request, and reset() is needed before the next request on
 * the same connection.
 */
#include "HttpRequestParser.h"

#include <algorithm>
#include <cstring>

namespace qvservice {

namespace {

// More blank lines than this before a request line is not a client's slip.
constexpr int kMaxEmptyLinesBefore = 4;
// Longer than any body the limits allow; the digits are refused before they overflow.
constexpr int kMaxLengthDigits = 18;

// '\0' is excluded because strchr would otherwise match the string's own terminator.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isToken(const QByteArray& text)
{
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (!isTokenChar(c)) return false;
    return true;
}

bool isDigits(const QByteArray& text)
{
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Visible ASCII only: a target carries no blank, control or 8-bit byte.
bool isTargetText(const QByteArray& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) return false;
    }
    return true;
}

// A header value may hold tabs and 8-bit bytes, not other control characters.
bool isFieldValue(const QByteArray& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) return false;
    }
    return true;
}

// Strips only spaces and tabs, so any other control byte stays in the value for isFieldValue to
// refuse.
QByteArray trimmedBlanks(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.mid(begin, end - begin);
}

// The comma-separated members of every header of that name, trimmed, in lower case.
QList<QByteArray> listMembers(const HttpRequest& request, const QByteArray& lowerName)
{
    QList<QByteArray> members;
    for (const auto& [name, value] : request.headers) {
        if (name != lowerName) continue;
        for (const QByteArray& member : value.split(',')) {
            const QByteArray word = trimmedBlanks(member).toLower();
            if (!word.isEmpty()) members.append(word);
        }
    }
    return members;
}

}  // namespace

// Names are stored in lower case, so a mixed-case argument never matches; with repeated headers
// only the first counts.
QByteArray HttpRequest::header(const QByteArray& lowerName) const
{
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return QByteArray();
}

// The query stays null unless the target held a '?', so a target without one logs as the bare
// path.
QByteArray HttpRequest::pathAndQuery() const { return query.isNull() ? path : path + '?' + query; }

HttpRequestParser::HttpRequestParser(const Limits& limits) : m_limits(limits) {}

// Rebuilding from the kept limits returns every other field to its default, m_started included.
void HttpRequestParser::reset() { *this = HttpRequestParser(m_limits); }

// Returns false so that callers can end with `return fail(...)`; the partial line is dropped.
bool HttpRequestParser::fail(int status, const char* reason)
{
    m_state = State::Failed;
    m_errorStatus = status;
    m_errorReason = reason;
    m_line.clear();
    return false;
}

qsizetype HttpRequestParser::feed(const char* data, qsizetype size)
{
    qsizetype used = 0;
    while (used < size && m_state == State::NeedMore) {
        m_started = true;
        if (m_phase == Phase::Body) {
            // With m_bodyLength 10, 4 body bytes held and 20 bytes offered, n is min(20, 6) = 6,
            // so the state becomes Done and 14 bytes are left for the next request.
            const qsizetype n = std::min(size - used, m_bodyLength - m_request.body.size());
            m_request.body.append(data + used, n);
            used += n;
            if (m_request.body.size() == m_bodyLength) m_state = State::Done;
            continue;
        }
        const char* start = data + used;
        const auto* end = static_cast<const char*>(std::memchr(start, '\n', size_t(size - used)));
        // The chunk runs up to and including the LF, or to the end of the input when no LF has
        // arrived yet.
        const qsizetype chunk = end ? end - start + 1 : size - used;
        // The caps hold for what is kept, so a line that breaks one is refused before
        // its end arrives.
        if (m_phase == Phase::RequestLine) {
            // With the 8192 cap, 8000 bytes held and a 300-byte chunk, the request fails with 414
            // at once; the refused chunk still counts as taken.
            if (m_line.size() + chunk > m_limits.requestLine) {
                fail(414, "request line too long");
                return used + chunk;
            }
        } else if (m_headerBytes + m_line.size() + chunk > m_limits.headerBytes) {
            fail(431, "header block too large");
            return used + chunk;
        }
        m_line.append(start, chunk);
        used += chunk;
        // Without an LF the line is incomplete, so it waits in m_line for the next feed.
        if (!end) break;
        const QByteArray line = m_line;
        m_line.clear();
        if (!takeLine(line)) break;
    }
    return used;
}

bool HttpRequestParser::takeLine(const QByteArray& line)
{
    // A bare LF is refused rather than accepted as a line end.
    if (!line.endsWith("\r\n")) return fail(400, "line end without CR");
    const QByteArray text = line.chopped(2);
    if (text.contains('\r')) return fail(400, "CR inside a line");
    if (m_phase == Phase::RequestLine) return takeRequestLine(text);
    // Only header lines, including the final blank one, count toward the header-block cap; the
    // request line has its own cap.
    m_headerBytes += line.size();
    return takeHeaderLine(text);
}

bool HttpRequestParser::takeRequestLine(const QByteArray& line)
{
    // A few blank lines before the request line are skipped; the fifth one fails.
    if (line.isEmpty()) {
        if (++m_emptyLinesBefore > kMaxEmptyLinesBefore) return fail(400, "blank lines only");
        return true;
    }
    // Splitting on single spaces turns a doubled blank into an empty part, so the count is no
    // longer 3.
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3) return fail(400, "malformed request line");
    const QByteArray& method = parts[0];
    const QByteArray& target = parts[1];
    const QByteArray& version = parts[2];
    if (!isToken(method)) return fail(400, "malformed method");
    if (target.isEmpty() || !isTargetText(target)) return fail(400, "malformed target");

    QByteArray origin = target;  // path and query
    if (target[0] != '/') {
        // The absolute form a proxy may send: the scheme and host are dropped.
        const QByteArray lower = target.toLower();
        qsizetype after = 0;
        if (lower.startsWith("http://"))
            after = 7;
        else if (lower.startsWith("https://"))
            after = 8;
        else
            return fail(400, "malformed target");
        qsizetype pathStart = after;
        while (pathStart < target.size() && target[pathStart] != '/' && target[pathStart] != '?')
            ++pathStart;
        if (pathStart == after) return fail(400, "malformed target");
        origin = target.mid(pathStart);
        if (!origin.startsWith('/')) origin.prepend('/');
    }

    // Requires exactly "HTTP/d.d", with the digits at positions 5 and 7.
    if (version.size() != 8 || !version.startsWith("HTTP/") || version[6] != '.' ||
        !isDigits(version.mid(5, 1)) || !isDigits(version.mid(7, 1)))
        return fail(400, "malformed version");
    // Any major version other than 1, such as HTTP/2.0, is answered with 505.
    if (version[5] != '1') return fail(505, "HTTP version not supported");

    m_request.method = method;
    m_request.target = target;
    const qsizetype question = origin.indexOf('?');
    m_request.path = question < 0 ? origin : origin.left(question);
    if (question >= 0) m_request.query = origin.mid(question + 1);
    // HTTP/1.2 and later minor versions are read as 1.1.
    m_request.minorVersion = version[7] == '0' ? 0 : 1;
    m_phase = Phase::Headers;
    return true;
}

bool HttpRequestParser::takeHeaderLine(const QByteArray& line)
{
    if (line.isEmpty()) return finishHead();
    // The count is checked before appending, so at most headerCount headers are kept; the blank
    // line still ends a full block.
    if (m_request.headers.size() >= m_limits.headerCount) return fail(431, "too many headers");
    if (line[0] == ' ' || line[0] == '\t') return fail(400, "folded header line");
    const qsizetype colon = line.indexOf(':');
    // Refuses a line with no colon or one that starts with a colon.
    if (colon <= 0) return fail(400, "header line without a name");
    const QByteArray name = line.left(colon);
    // A blank before the colon is refused: servers that drop it and servers that
    // keep it would read different headers.
    if (!isToken(name)) return fail(400, "malformed header name");
    const QByteArray value = trimmedBlanks(line.mid(colon + 1));
    if (!isFieldValue(value)) return fail(400, "control character in a header");
    m_request.headers.append({name.toLower(), value});
    return true;
}

bool HttpRequestParser::finishHead()
{
    int hosts = 0;
    QList<QByteArray> lengths;
    bool transferEncoding = false;
    for (const auto& [name, value] : m_request.headers) {
        if (name == "host") ++hosts;
        if (name == "content-length") lengths.append(value);
        if (name == "transfer-encoding") transferEncoding = true;
    }
    // Only HTTP/1.0 may leave out Host, and no version may send it twice.
    if (hosts > 1 || (hosts == 0 && m_request.minorVersion == 1))
        return fail(400, "HTTP/1.1 needs exactly one Host");

    // Two ways to frame one body: a server behind a proxy that picked the other
    // would read the rest as a second request.
    if (transferEncoding && !lengths.isEmpty())
        return fail(400, "both Content-Length and Transfer-Encoding");
    if (transferEncoding) {
        // Chunked as the last coding gets 411, which asks for a Content-Length; any other coding
        // gets 501.
        const QList<QByteArray> codings = listMembers(m_request, "transfer-encoding");
        // Bodies are taken only with a Content-Length.
        if (!codings.isEmpty() && codings.last() == "chunked")
            return fail(411, "chunked body refused");
        return fail(501, "transfer coding not supported");
    }
    if (lengths.size() > 1) return fail(400, "several Content-Length");
    m_bodyLength = 0;
    if (!lengths.isEmpty()) {
        const QByteArray& length = lengths.first();
        if (!isDigits(length)) return fail(400, "malformed Content-Length");
        // Leading zeros count, so a 19-digit value fails here even if it is small; this keeps
        // toLongLong from overflowing.
        if (length.size() > kMaxLengthDigits) return fail(413, "body too large");
        m_bodyLength = length.toLongLong();
        if (m_bodyLength > m_limits.body) return fail(413, "body too large");
    }

    for (const QByteArray& expectation : listMembers(m_request, "expect")) {
        if (expectation != "100-continue") return fail(417, "unknown expectation");
        // The flag is set only for HTTP/1.1, and a single unknown member fails the whole request.
        m_request.expectsContinue = m_request.minorVersion == 1;
    }

    const QList<QByteArray> connection = listMembers(m_request, "connection");
    const bool close = connection.contains("close");
    // HTTP/1.1 stays open unless "close" is listed; HTTP/1.0 stays open only with "keep-alive" and
    // no "close".
    m_request.keepAlive =
        m_request.minorVersion == 1 ? !close : connection.contains("keep-alive") && !close;

    // A request without a body is complete here, and feed's loop stops at the blank line.
    if (m_bodyLength == 0) {
        m_state = State::Done;
    } else {
        m_phase = Phase::Body;
        m_request.body.reserve(m_bodyLength);
    }
    return true;
}

}  // namespace qvservice
