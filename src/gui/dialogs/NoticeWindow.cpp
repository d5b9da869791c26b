/*
 * Builds the three-language notice dialog: for each language, a flag and a selectable plain-text
 * label, stacked from top to bottom, plus an OK button that accepts. setTexts fills the labels and
 * then calls fitTexts to lay everything out again. Any label whose wrapped text needs more height
 * grows, and the later rows, the button and the dialog move down or grow by the same amount.
 */
#include "dialogs/NoticeWindow.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "main/Twips.h"
#include "pictures/Pictures.h"

namespace qv {

namespace {

QLabel* flag(QWidget* parent, const char* name, const QString& picture, int top)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(px(120), px(top), px(450), px(450));
    label->setPixmap(Pictures::pixmap(picture, label->size()));
    return label;
}

QLabel* info(QWidget* parent, const char* name, int top, int height)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(px(240), px(top), px(7815), px(height));
    label->setFont(Pictures::tahoma(9.75));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text format, so the notice is shown exactly as written and never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

NoticeWindow::NoticeWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("x_Mensagens"));
    setModal(true);
    setFixedSize(px(8295), px(6705));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_infoBr = info(this, "infoBr", 720, 1215);
    m_infoEn = info(this, "infoEn", 2760, 1215);
    m_infoES = info(this, "infoES", 4680, 1335);
    // Each row repeats the designed tops and height given to flag and info above, so fitTexts can
    // start again from them on every call.
    m_rows = {
        Row{flag(this, "Image4", QStringLiteral("flag-br"), 120), 120, m_infoBr, 720, 1215},
        Row{flag(this, "Image6", QStringLiteral("flag-uk"), 2160), 2160, m_infoEn, 2760, 1215},
        Row{flag(this, "Image5", QStringLiteral("flag-es"), 4080), 4080, m_infoES, 4680, 1335}};
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setGeometry(px(3240), px(6240), px(1935), px(375));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void NoticeWindow::fitTexts()
{
    // As designed, unless a text needs more room (a notice with advice added,
    // such as the command that removes a stale lock): then its label grows and
    // what lies below moves down, so that no line is cut off.
    int shift = 0;
    for (const Row& row : m_rows) {
        row.flag->move(px(120), px(row.flagTop) + shift);
        const int designed = px(row.height);
        // Measured at the label's fixed 7815-twip width, which fitTexts never changes.
        const int needed = row.info->heightForWidth(row.info->width());
        row.info->setGeometry(px(240), px(row.top) + shift, px(7815), std::max(designed, needed));
        // Only growth accumulates: a text shorter than designed keeps its designed height and
        // moves nothing. For example, if the English label needs 30 pixels more, the Spanish row,
        // the OK button and the window each move or grow by 30.
        shift += std::max(0, needed - designed);
    }
    m_ok->move(px(3240), px(6240) + shift);
    setFixedSize(px(8295), px(6705) + shift);
}

void NoticeWindow::setTexts(const QString& title, const QString& portuguese, const QString& english,
                            const QString& spanish)
{
    m_infoBr->setText(portuguese);
    m_infoEn->setText(english);
    m_infoES->setText(spanish);
    setWindowTitle(title);
    fitTexts();
}

}  // namespace qv
