#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <utility>

class QTableWidget;

namespace qv {

// The keyboard shortcuts, one row a command: what it does and its keys. Not modal;
// Escape or the close button closes it, and it deletes itself when closed.
class ShortcutsWindow : public QDialog {
    Q_OBJECT
public:
    // `rows`: a command's text and its keys as a person reads them.
    ShortcutsWindow(const QString& title, const QList<std::pair<QString, QString>>& rows,
                    QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }

private:
    QTableWidget* m_table;
};

}  // namespace qv
