#include "online/LinkRefresher.h"

#include "online/AnswerParsers.h"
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
    m_inFlight = true;
    m_program.platform.http.send(ServiceRequests::links(m_program.settings), this,
                                 [this](const HttpResult& result) { onResult(result); });
    return true;
}

void LinkRefresher::onResult(const HttpResult& result)
{
    const bool succeeded = result.isSuccess();
    if (succeeded) m_program.state.links = parseLinks(result.text(), m_program.state.links);
    m_inFlight = false;
    Q_EMIT fetched(succeeded);
}

}  // namespace qv
