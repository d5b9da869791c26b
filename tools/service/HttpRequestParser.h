#pragma once

// An HTTP/1.1 request reader that takes bytes as they come, in pieces of any size,
// and holds no more than its limits allow: a request line, a header block and a
// body each have a cap, and whatever breaks one is refused before it is kept.
// Framing is strict so that no second request can hide inside the first: a
// request with both Content-Length and Transfer-Encoding, several Content-Lengths,
// a header folded over lines, a blank before a colon or a bare CR or LF is refused.

#include <QByteArray>
#include <QList>
#include <QPair>

namespace qvservice {

struct HttpRequest {
    QByteArray method;
    QByteArray target;  // as sent
    QByteArray path;    // the target's path, always starting with '/'
    QByteArray query;   // after the '?', without it
    int minorVersion = 1;
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case, in order
    QByteArray body;
    bool keepAlive = true;
    bool expectsContinue = false;

    // The first header of that (lower-case) name, or the empty text.
    QByteArray header(const QByteArray& lowerName) const;
    // The path with the query, as it is logged.
    QByteArray pathAndQuery() const;
};

class HttpRequestParser {
public:
    struct Limits {
        qsizetype requestLine = 8 * 1024;
        qsizetype headerBytes = 16 * 1024;  // the whole header block, line ends included
        int headerCount = 100;
        qsizetype body = 64 * 1024;
    };

    enum class State { NeedMore, Done, Failed };

    HttpRequestParser() : HttpRequestParser(Limits{}) {}
    explicit HttpRequestParser(const Limits& limits);

    // Takes bytes up to the end of one request and returns how many it took; what
    // it leaves belongs to the next request. Takes nothing once Done or Failed.
    qsizetype feed(const char* data, qsizetype size);
    qsizetype feed(const QByteArray& bytes) { return feed(bytes.constData(), bytes.size()); }

    State state() const { return m_state; }
    // Whether any byte of a request has arrived (a connection with none is idle).
    bool started() const { return m_started; }
    // The request line and headers are in and a body is awaited.
    bool inBody() const { return m_phase == Phase::Body; }

    // When Done: the request. While in the body: everything but the body.
    const HttpRequest& request() const { return m_request; }
    // When Failed: the status to answer (400, 411, 413, 414, 417, 431, 501 or 505)
    // and why, in a few words.
    int errorStatus() const { return m_errorStatus; }
    const char* errorReason() const { return m_errorReason; }

    // Forgets the request, ready for the next one on the same connection.
    void reset();

private:
    enum class Phase { RequestLine, Headers, Body };

    bool fail(int status, const char* reason);
    bool takeLine(const QByteArray& line);
    bool takeRequestLine(const QByteArray& line);
    bool takeHeaderLine(const QByteArray& line);
    bool finishHead();

    Limits m_limits;
    State m_state = State::NeedMore;
    Phase m_phase = Phase::RequestLine;
    bool m_started = false;
    QByteArray m_line;
    int m_emptyLinesBefore = 0;
    qsizetype m_headerBytes = 0;
    qsizetype m_bodyLength = 0;
    HttpRequest m_request;
    int m_errorStatus = 0;
    const char* m_errorReason = "";
};

}  // namespace qvservice
