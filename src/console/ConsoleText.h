#pragma once

#include <QObject>
#include <QString>

namespace qv {

// The console's text exactly as received (CR characters included). Saving and
// the waiting block read it from here; views follow it through the signals.
class ConsoleText : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& text() const { return m_text; }
    // Replaces the whole text.
    void setText(const QString& text);
    // Adds `chunk` at the end; costs time in proportion to the chunk only.
    void append(const QString& chunk);
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textReplaced(const QString& text);
    void textAppended(const QString& chunk);

private:
    QString m_text;
};

}  // namespace qv
