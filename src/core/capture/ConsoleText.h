#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "capture/ConsoleStore.h"

namespace qv {

// What the console shows: either the capture's bytes (showBytes(), read where the
// capture keeps them) or a text of the program's own (setText(), kept as UTF-8),
// seen through one ConsoleStore. Views follow it through the signals.
class ConsoleText : public QObject {
    Q_OBJECT
public:
    explicit ConsoleText(QObject* parent = nullptr);

    // The decoded text, line ends as received: for short texts (tests, the introduction).
    QString text() const { return m_store.text(); }
    bool contains(const QString& needle) const { return m_store.contains(needle); }
    const ConsoleStore& store() const { return m_store; }

    // Shows `blocks` (see ConsoleStore::setBlocks), empty until showUpTo().
    void showBytes(const QList<QByteArray>* blocks, qint64 blockBytes);
    // Shows the bytes up to `end`; signals textAppended() when the text grew.
    void showUpTo(qint64 end, bool atEnd);

    // Replaces the whole text with the program's own.
    void setText(const QString& text);
    // Adds to the program's own text.
    void append(const QString& chunk);
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textReplaced();
    void textAppended();

private:
    ConsoleStore m_store;
    QList<QByteArray> m_ownText{QByteArray()};
};

}  // namespace qv
