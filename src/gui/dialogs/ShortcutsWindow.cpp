/*
 * Builds a non-modal dialog with a read-only, two-column table of command texts and their key
 * texts, and a Close button beneath it. The table is sized so that its rows show without
 * scrolling, up to a cap. The dialog deletes itself once closed, so whoever keeps a pointer to it
 * must not use that pointer after a close.
 */
#include "dialogs/ShortcutsWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "pictures/Pictures.h"

namespace qv {

ShortcutsWindow::ShortcutsWindow(const QString& title,
                                 const QList<std::pair<QString, QString>>& rows, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Atalhos"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setWindowIcon(Pictures::icon(QStringLiteral("icon")));
    setModal(false);

    // The rows become the table's rows: column 0 holds the command text and column 1 the keys. An
    // empty list gives a table with no rows and only the Close button under it.
    m_table = new QTableWidget(int(rows.size()), 2, this);
    m_table->setObjectName(QStringLiteral("tabelaAtalhos"));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    for (int row = 0; row < rows.size(); ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem(rows[row].first));
        m_table->setItem(row, 1, new QTableWidgetItem(rows[row].second));
    }
    // Columns are fitted to their text before the last column is set to stretch, so the header
    // length read below still reflects the contents.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_table);
    column->addWidget(buttons);
    // Wide and tall enough to show every row without scrolling, as far as the screen allows.
    const int width = m_table->horizontalHeader()->length() + 4 * m_table->frameWidth() + 40;
    const int height = m_table->verticalHeader()->length() + 2 * m_table->frameWidth() + 8;
    // The caps keep a long list scrolling inside the table instead of growing the dialog. For
    // example, 30 rows of 20 px give about 610 px, so the height stops at 520.
    m_table->setMinimumSize(std::min(width, 700), std::min(height, 520));
}

}  // namespace qv
