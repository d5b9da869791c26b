#include "online/LinkRefresher.h"

#include "online/AnswerParsers.h"
#include "online/HttpCaching.h"
#include "online/ServiceRequests.h"
#include "system/Program.h"

namespace qv {

LinkRefresher::LinkRefresher(Program& program, QObject* parent)
    : QObject(parent), m_program(program)
{
    m_timer.setObjectName(QStringLiteral("TimerCarregaLinks"));
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { onRefreshTimer(); });
}

void LinkRefresher::start() { m_timer.start(); }

void LinkRefresher::enable()
{
    if (!m_timer.isActive()) m_timer.start();
}

bool LinkRefresher::onRefreshTimer()
{
    if (m_inFlight) return false;
    const qint64 now = m_program.platform.clock.monotonicMs();
    if (now < m_freshUntilMs) return false;
    m_inFlight = true;
    m_fetchStartedMs = now;
    HttpRequest request = ServiceRequests::links(m_program.settings);
    request.ifNoneMatch = m_etag;
    m_program.platform.http.send(request, this,
                                 [this](const HttpResult& result) { onResult(result); });
    return true;
}

void LinkRefresher::onResult(const HttpResult& result)
{
    // A 304 only means something as the answer to our If-None-Match.
    const bool unchanged = result.isNotModified() && !m_etag.isEmpty();
    const bool succeeded = result.isSuccess() || unchanged;
    if (result.isSuccess()) {
        m_program.state.links = parseLinks(result.text(), m_program.state.links);
        // The list now held is this answer's, tagged or not.
        m_etag.clear();
        m_cacheControl.clear();
    }
    if (succeeded) {
        keepCaching(result);
    } else {
        m_freshUntilMs = 0;
    }
    m_inFlight = false;
    Q_EMIT fetched(succeeded);
}

void LinkRefresher::keepCaching(const HttpResult& result)
{
    // A 304's headers update those of the answer held.
    if (!result.cacheControl.isEmpty()) m_cacheControl = result.cacheControl;
    const CacheControl rules = CacheControl::parse(m_cacheControl);
    if (rules.noStore)
        m_etag.clear();
    else if (result.isSuccess() && isEntityTag(result.etag))
        m_etag = result.etag;
    // A clock that never moves would hold the list for ever: freshness needs a
    // clock that runs.
    const qint64 freshForMs = m_fetchStartedMs > 0 ? rules.freshForMs() : 0;
    m_freshUntilMs = freshForMs > 0 ? m_fetchStartedMs + freshForMs : 0;
}

}  // namespace qv
