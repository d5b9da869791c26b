/*
 * Builds the panel's column of widgets around a tree view of FaultsPanelModel and keeps it in step
 * with the FaultLineFeed. The feed's eventsChanged drives refresh, which resets the translated
 * labels and the database date and then lets the model work out its row changes; busyChanged alone
 * shows or hides the processing label. Clicks and Enter on a row become lineChosen, and the copy
 * button is passed on as copyReportRequested for the owner to handle.
 */
#include "console/FaultsPanel.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "console/FaultsPanelDelegate.h"
#include "console/FaultsPanelModel.h"
#include "faults/FaultLineFeed.h"
#include "system/Program.h"

namespace qv {

FaultsPanel::FaultsPanel(Program& program, const FaultLineFeed& feed, QWidget* parent)
    : QFrame(parent), m_program(program), m_feed(feed)
{
    setObjectName(QStringLiteral("FaultsPanel"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lbPossiveisFalhas"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setWordWrap(true);

    m_model = new FaultsPanelModel(m_program, m_feed, this);
    m_events = new QTreeView(this);
    m_events->setObjectName(QStringLiteral("lstFalhas"));
    m_events->setModel(m_model);
    m_events->setHeaderHidden(true);
    m_events->setWordWrap(true);
    m_events->setTextElideMode(Qt::ElideNone);
    m_events->setUniformRowHeights(false);
    m_events->setIndentation(12);
    m_events->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_events->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The delegate computes each row's height from the viewport width, so text wraps instead of
    // being elided; ElideNone and the hidden horizontal scroll bar keep the usable width equal to
    // the viewport's.
    m_events->setItemDelegate(new FaultsPanelDelegate(m_events));
    m_events->header()->setStretchLastSection(true);
    QPalette dark = m_events->palette();
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, QColor(0xe8, 0xed, 0xf2));
    m_events->setPalette(dark);
    // Expands the rows the model already holds from its constructor; the rowsInserted hook below
    // covers rows added later.
    m_events->expandAll();
    // A new event opens with its parts and rails showing.
    connect(m_model, &QAbstractItemModel::rowsInserted, m_events,
            [this](const QModelIndex& parent, int first, int last) {
                // Only top-level inserts are events; detail rows inserted under an existing event
                // need no expanding of their own.
                if (parent.isValid()) return;
                for (int row = first; row <= last; ++row) m_events->expand(m_model->index(row, 0));
            });
    // Rows wrap to the width: a new width lays them out again.
    m_events->viewport()->installEventFilter(this);

    m_processing = new QLabel(this);
    m_processing->setObjectName(QStringLiteral("lbProcessando"));
    m_processing->hide();
    m_database = new QLabel(this);
    m_database->setObjectName(QStringLiteral("lbBaseDados"));
    m_copy = new QPushButton(this);
    m_copy->setObjectName(QStringLiteral("btCopiarRelatorio"));
    column->addWidget(m_title);
    column->addWidget(m_events, 1);
    column->addWidget(m_processing);
    column->addWidget(m_copy);
    column->addWidget(m_database);

    connect(&m_feed, &FaultLineFeed::eventsChanged, this, &FaultsPanel::refresh);
    connect(&m_feed, &FaultLineFeed::busyChanged, m_processing, &QWidget::setVisible);
    connect(m_copy, &QPushButton::clicked, this, &FaultsPanel::copyReportRequested);
    connect(m_events, &QAbstractItemView::clicked, this, &FaultsPanel::choose);
    connect(m_events, &QAbstractItemView::activated, this, &FaultsPanel::choose);
    refresh();
}

void FaultsPanel::refresh()
{
    m_title->setText(m_program.TextFor(QStringLiteral("PossiveisFalhas")));
    m_processing->setText(m_program.TextFor(QStringLiteral("Processando")));
    // Set here too, not only from busyChanged, so the label matches the feed when the panel is
    // built or refreshed while a check is running.
    m_processing->setVisible(m_feed.isBusy());
    m_copy->setText(m_program.TextFor(QStringLiteral("CopiarRelatorio")));
    m_database->setText(m_program.TextFor(QStringLiteral("BaseDados")) +
                        m_feed.database().date().toString(Qt::ISODate));
    m_model->refresh();
}

void FaultsPanel::choose(const QModelIndex& index)
{
    // Detail rows answer LineRole with their event's line, so clicking a part or rail row shows
    // the same line as its heading; an event whose line stays -1 emits nothing.
    const qint64 line = index.data(FaultsPanelModel::LineRole).toLongLong();
    if (index.isValid() && line >= 0) Q_EMIT lineChosen(line);
}

bool FaultsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_events->viewport() && event->type() == QEvent::Resize)
        m_events->doItemsLayout();
    return QFrame::eventFilter(watched, event);
}

}  // namespace qv
