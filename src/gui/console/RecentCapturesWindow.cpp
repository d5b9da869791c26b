/*
 * Lists the journal's captures in four columns, with open, save and delete buttons and a notice
 * about unsaved data beyond the journal limits. Open and save run caller-supplied actions on the
 * chosen entry and then refresh. Delete asks for confirmation, removes the entry from the index
 * and refreshes. refresh rereads the index, rebuilds the rows and keeps the same capture chosen by
 * file name. m_entries matches the rows one to one, so a row's index finds its entry.
 */
#include "console/RecentCapturesWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "main/ByteCounter.h"
#include "system/Program.h"

namespace qv {

// Builds the layout and fills the list once. Either action may be empty, in which case its button
// only refreshes.
RecentCapturesWindow::RecentCapturesWindow(Program& program, JournalIndex& index, Action open,
                                           Action save, QWidget* parent)
    : QDialog(parent),
      m_program(program),
      m_index(index),
      m_open(std::move(open)),
      m_save(std::move(save))
{
    setObjectName(QStringLiteral("CapturasRecentes"));
    setWindowTitle(m_program.TextFor(QStringLiteral("CapturasRecentes")));
    auto* column = new QVBoxLayout(this);
    m_unsaved = new QLabel(this);
    m_unsaved->setObjectName(QStringLiteral("lbNaoSalvas"));
    m_unsaved->setWordWrap(true);
    m_unsaved->hide();
    column->addWidget(m_unsaved);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstCapturas"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(
        {m_program.TextFor(QStringLiteral("Início")), m_program.TextFor(QStringLiteral("Porta")),
         m_program.TextFor(QStringLiteral("Tamanho")), m_program.TextFor(QStringLiteral("Salvo"))});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    column->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    m_openButton = new QPushButton(m_program.TextFor(QStringLiteral("Abrir")), this);
    m_openButton->setObjectName(QStringLiteral("btAbrirCaptura"));
    m_saveButton = new QPushButton(m_program.TextFor(QStringLiteral("Salvar")), this);
    m_saveButton->setObjectName(QStringLiteral("btSalvarCaptura"));
    m_deleteButton = new QPushButton(m_program.TextFor(QStringLiteral("Apagar")), this);
    m_deleteButton->setObjectName(QStringLiteral("btApagarCaptura"));
    buttons->addWidget(m_deleteButton);
    buttons->addStretch(1);
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_saveButton);
    column->addLayout(buttons);
    connect(m_openButton, &QPushButton::clicked, this, [this] { act(m_open); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { act(m_save); });
    connect(m_deleteButton, &QPushButton::clicked, this, &RecentCapturesWindow::deleteChosen);
    // Double-clicking a row does the same as the open button.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { act(m_open); });
    resize(560, 360);
    refresh();
}

void RecentCapturesWindow::refresh()
{
    // The chosen entry is read before clear, which drops the current item.
    const std::optional<JournalEntry> before = chosen();
    m_entries = m_index.entries();
    m_list->clear();
    int keep = 0;
    for (const JournalEntry& entry : m_entries) {
        auto* row = new QTreeWidgetItem(m_list);
        row->setText(0, startText(entry.start));
        row->setText(1, entry.port);
        row->setText(2, byteCountText(entry.bytes));
        row->setText(
            3, m_program.TextFor(entry.isSaved() ? QStringLiteral("Sim") : QStringLiteral("Não")));
        row->setToolTip(3, entry.savedAs);
        // keep becomes the index of the row just added, which is also that entry's position in
        // m_entries. If the old entry is gone, keep stays 0 and the first row is chosen.
        if (before && entry.fileName == before->fileName) keep = m_list->topLevelItemCount() - 1;
    }
    if (!m_entries.isEmpty()) m_list->setCurrentItem(m_list->topLevelItem(keep));
    // The buttons are enabled only when there is at least one capture.
    for (QPushButton* button : {m_openButton, m_saveButton, m_deleteButton})
        button->setEnabled(!m_entries.isEmpty());

    const Settings& settings = m_program.settings;
    // The limits are read from the settings on every refresh and checked against the platform
    // clock's current time. The notice is hidden when nothing unsaved lies beyond them.
    const UnsavedBeyondLimits unsaved = m_index.unsavedBeyondLimits(
        m_program.platform.clock.now(),
        JournalLimits{settings.journalMaxAgeDays, settings.journalMaxTotalBytes});
    m_unsaved->setText(unsaved.any() ? unsavedText(m_program, unsaved) : QString());
    m_unsaved->setVisible(unsaved.any());
}

QString RecentCapturesWindow::startText(const QDateTime& start)
{
    // Fixed year-month-day hour:minute:second format, used both by the list and by the delete
    // question.
    return start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString RecentCapturesWindow::unsavedText(const Program& program,
                                          const UnsavedBeyondLimits& unsaved)
{
    // Fills the four placeholders in order: the unsaved count, the unsaved bytes, the total byte
    // limit and the age limit in days.
    return program.TextFor(QStringLiteral("CapturasNaoSalvas"))
        .arg(QString::number(unsaved.count), byteCountText(unsaved.bytes),
             byteCountText(program.settings.journalMaxTotalBytes),
             QString::number(program.settings.journalMaxAgeDays));
}

std::optional<JournalEntry> RecentCapturesWindow::chosen() const
{
    // With no current item, indexOfTopLevelItem gives -1, which yields no entry.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || row >= m_entries.size()) return std::nullopt;
    return m_entries.at(row);
}

void RecentCapturesWindow::act(const Action& action)
{
    // Runs the action only when a row is chosen and the action is set. It refreshes in every case,
    // since the action may have changed the index.
    if (const std::optional<JournalEntry> entry = chosen(); entry && action) action(*entry);
    refresh();
}

void RecentCapturesWindow::deleteChosen()
{
    const std::optional<JournalEntry> entry = chosen();
    if (!entry) return;
    // The question names the capture by start, port and size, and adds a note when the capture is
    // unsaved. Any answer other than Yes leaves the index untouched.
    QString question = m_program.TextFor(QStringLiteral("ApagarCaptura"))
                           .arg(startText(entry->start), entry->port, byteCountText(entry->bytes));
    if (!entry->isSaved()) question += m_program.TextFor(QStringLiteral("NaoSalva"));
    if (m_program.platform.dialogs.messageBox(question, MessageKind::Question,
                                              m_program.TextFor(QStringLiteral("Apagar"))) !=
        MessageAnswer::Yes)
        return;
    // A capture still being written stays; the list shows it still there.
    m_index.remove(entry->fileName);
    refresh();
}

}  // namespace qv
