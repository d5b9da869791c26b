/*
 * Switches one ConsoleStore between the capture's blocks and the program's own text, which is kept
 * as UTF-8 in a single block. It emits textReplaced on every switch or reset, and textAppended
 * only when showing more bytes made the text grow.
 */
#include "capture/ConsoleText.h"

#include <limits>

namespace qv {

namespace {

// The program's own text is one block that never fills.
constexpr qint64 kOwnTextBlock = std::numeric_limits<qint64>::max() / 2;

}  // namespace

ConsoleText::ConsoleText(QObject* parent) : QObject(parent)
{
    // kOwnTextBlock is so large that the single block of the program's own text is never taken as
    // full, however long appends make it.
    m_store.setBlocks(&m_ownText, kOwnTextBlock);
}

void ConsoleText::showBytes(const QList<QByteArray>* blocks, qint64 blockBytes)
{
    m_ownText = {QByteArray()};
    m_store.setBlocks(blocks, blockBytes);
    Q_EMIT textReplaced();
}

void ConsoleText::showUpTo(qint64 end, bool atEnd)
{
    const qint64 before = m_store.shownBytes();
    m_store.showUpTo(end, atEnd);
    if (m_store.shownBytes() != before) Q_EMIT textAppended();
}

void ConsoleText::setText(const QString& text)
{
    m_ownText = {text.toUtf8()};
    m_store.setBlocks(&m_ownText, kOwnTextBlock);
    m_store.showUpTo(m_ownText.first().size(), false);
    Q_EMIT textReplaced();
}

void ConsoleText::append(const QString& chunk)
{
    if (chunk.isEmpty()) return;
    m_ownText.first().append(chunk.toUtf8());
    showUpTo(m_ownText.first().size(), false);
}

}  // namespace qv
