#pragma once

#include <QObject>
#include <QString>

#include "capture/ConsoleStore.h"

namespace qv {

// The console's text exactly as received (CR characters included). Saving and
// the waiting block read it from here; views follow it through the signals.
// It is held once, compactly (ConsoleStore): text() builds a QString of the
// whole of it, so callers that only look at part of it ask the store.
class ConsoleText : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString text() const { return m_store.text(); }
    qint64 size() const { return m_store.size(); }
    bool contains(const QString& needle) const { return m_store.contains(needle); }
    const ConsoleStore& store() const { return m_store; }

    // Replaces the whole text.
    void setText(const QString& text);
    // Adds `chunk` at the end; costs time in proportion to the chunk only.
    void append(const QString& chunk);
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textReplaced(const QString& text);
    void textAppended(const QString& chunk);

private:
    ConsoleStore m_store;
};

}  // namespace qv
