#include "capture/ConsoleText.h"

namespace qv {

void ConsoleText::setText(const QString& text)
{
    m_store.clear();
    m_store.append(text);
    Q_EMIT textReplaced(text);
}

void ConsoleText::append(const QString& chunk)
{
    if (chunk.isEmpty()) return;
    m_store.append(chunk);
    Q_EMIT textAppended(chunk);
}

}  // namespace qv
