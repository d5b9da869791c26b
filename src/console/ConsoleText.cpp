/*
 * Keeps the whole text; an empty chunk changes nothing, so it emits no signal.
 */
#include "console/ConsoleText.h"

namespace qv {

void ConsoleText::setText(const QString& text)
{
    m_text = text;
    Q_EMIT textReplaced(m_text);
}

void ConsoleText::append(const QString& chunk)
{
    if (chunk.isEmpty()) return;
    m_text.append(chunk);
    Q_EMIT textAppended(chunk);
}

}  // namespace qv
