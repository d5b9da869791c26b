#include "console/FaultsPanel.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "faults/FaultLineFeed.h"
#include "faults/FaultReport.h"
#include "system/Program.h"

namespace qv {

namespace {

QColor severityColour(FaultSeverity severity)
{
    switch (severity) {
        case FaultSeverity::Fault:
            return QColor(0xff, 0x5a, 0x4f);
        case FaultSeverity::Warning:
            return QColor(0xf5, 0xb6, 0x42);
        case FaultSeverity::Event:
            break;
    }
    return QColor(0x7f, 0xc8, 0xff);
}

}  // namespace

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
    m_events = new QTreeWidget(this);
    m_events->setObjectName(QStringLiteral("lstFalhas"));
    m_events->setHeaderHidden(true);
    m_events->setWordWrap(true);
    m_events->setIndentation(12);
    QPalette dark = m_events->palette();
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, QColor(0xe8, 0xed, 0xf2));
    m_events->setPalette(dark);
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
    connect(m_events, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        while (item->parent()) item = item->parent();
        const qint64 line = item->data(0, Qt::UserRole).toLongLong();
        if (line >= 0) Q_EMIT lineChosen(line);
    });
    refresh();
}

void FaultsPanel::refresh()
{
    const int language = m_program.state.languageId;
    m_title->setText(m_program.TextFor(QStringLiteral("PossiveisFalhas")));
    m_processing->setText(m_program.TextFor(QStringLiteral("Processando")));
    m_processing->setVisible(m_feed.isBusy());
    m_copy->setText(m_program.TextFor(QStringLiteral("CopiarRelatorio")));
    m_database->setText(m_program.TextFor(QStringLiteral("BaseDados")) +
                        m_feed.database().date().toString(Qt::ISODate));
    m_events->clear();
    for (const FaultEvent& event : m_feed.events()) {
        const FaultRule& rule = m_feed.database().rule(event.rule);
        const FaultEventLines lines =
            faultEventLines(m_feed.database(), event, m_program.texts, language);
        auto* item = new QTreeWidgetItem(m_events);
        item->setText(0, lines.heading);
        item->setForeground(0, severityColour(rule.severity));
        item->setData(0, Qt::UserRole, event.firstLine());
        item->setToolTip(0, rule.textsFor(language).event);
        for (const QString& detail : lines.details) new QTreeWidgetItem(item, {detail});
        item->setExpanded(true);
    }
}

}  // namespace qv
