#include "online/LinkRefresher.h"

#include "system/Program.h"
#include "online/AnswerParsers.h"
#include "online/ServiceRequests.h"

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
    m_program.platform.http.fetchAsync(ServiceRequests::links(m_program.settings), this,
                                       [this](const QString& answer) { onAnswer(answer); });
    return true;
}

void LinkRefresher::onAnswer(const QString& answer)
{
    m_program.state.links = parseLinks(answer, m_program.state.links);
    m_inFlight = false;
    Q_EMIT linksLoaded();
}

}  // namespace qv
