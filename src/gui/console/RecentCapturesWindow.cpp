#include "console/RecentCapturesWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "main/ByteCounter.h"
#include "system/Program.h"

namespace qv {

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
    buttons->addStretch(1);
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_saveButton);
    column->addLayout(buttons);
    connect(m_openButton, &QPushButton::clicked, this, [this] { act(m_open); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { act(m_save); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { act(m_open); });
    resize(560, 360);
    refresh();
}

void RecentCapturesWindow::refresh()
{
    m_entries = m_index.entries();
    m_list->clear();
    for (const JournalEntry& entry : m_entries) {
        auto* row = new QTreeWidgetItem(m_list);
        row->setText(0, startText(entry.start));
        row->setText(1, entry.port);
        row->setText(2, byteCountText(entry.bytes));
        row->setText(3, m_program.TextFor(entry.savedAs.isEmpty() ? QStringLiteral("Não")
                                                                  : QStringLiteral("Sim")));
        row->setToolTip(3, entry.savedAs);
    }
    if (!m_entries.isEmpty()) m_list->setCurrentItem(m_list->topLevelItem(0));
    m_openButton->setEnabled(!m_entries.isEmpty());
    m_saveButton->setEnabled(!m_entries.isEmpty());
}

QString RecentCapturesWindow::startText(const QDateTime& start)
{
    return start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<JournalEntry> RecentCapturesWindow::chosen() const
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || row >= m_entries.size()) return std::nullopt;
    return m_entries.at(row);
}

void RecentCapturesWindow::act(const Action& action)
{
    if (const std::optional<JournalEntry> entry = chosen(); entry && action) action(*entry);
    refresh();
}

}  // namespace qv
