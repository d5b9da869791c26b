/*
 * Builds a search strip laid over the console's viewport and ties its text field, case box and
 * arrow buttons to a ConsoleSearch. Editing the text or toggling case restarts the search from the
 * selection start or the caret. Each change signal from the search then picks a current match,
 * refreshes the count label and repaints the viewport. Next and previous step through the sorted
 * match offsets with wrap-around, and the chosen match is selected in the console view. The bar
 * starts hidden; open places and focuses it, and close hides it and stops the search.
 */
#include "console/FindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "console/ConsoleSearch.h"
#include "console/ConsoleView.h"

namespace qv {

// Parented to the view so the bar floats over it. The view and search are held by reference, so
// both must stay alive while the bar exists.
FindBar::FindBar(ConsoleView& view, ConsoleSearch& search, TextFor textFor)
    : QFrame(&view), m_view(view), m_search(search), m_textFor(std::move(textFor))
{
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // A fixed light window colour, painted because autoFillBackground is on, keeps the bar opaque
    // over the console text.
    setPalette(QPalette(QColor(0xf3, 0xf4, 0xf6)));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(3);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("findText"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumWidth(160);
    // Shared setup for the three tool buttons. They are flat until hovered and reachable by Tab
    // but not focused by a click, so clicking previous or next leaves focus in the text field.
    auto toolButton = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    m_previous = toolButton("findPrevious", QStringLiteral("▲"));
    m_next = toolButton("findNext", QStringLiteral("▼"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_count->setMinimumWidth(90);
    m_case = new QCheckBox(QStringLiteral("Aa"), this);
    m_case->setObjectName(QStringLiteral("findCase"));
    m_close = toolButton("findClose", QStringLiteral("✕"));
    row->addWidget(m_field);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_count);
    row->addWidget(m_case);
    row->addWidget(m_close);

    // Text and case changes both restart the search; results are read later, when the search emits
    // changed.
    connect(m_field, &QLineEdit::textChanged, this, &FindBar::restart);
    connect(m_case, &QCheckBox::toggled, this, &FindBar::restart);
    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);
    connect(&m_search, &ConsoleSearch::changed, this, &FindBar::searchChanged);
    // Texts are applied before hiding, so the tooltips and count are ready on the first open; the
    // bar stays hidden until open is called.
    applyTexts();
    hide();
}

// Looks up every visible and accessible string by key, so calling this again after a language
// change relabels the bar. The shortcut hints are appended to the tooltips without translation.
void FindBar::applyTexts()
{
    m_field->setPlaceholderText(m_textFor(QStringLiteral("Localizar")));
    m_field->setAccessibleName(m_textFor(QStringLiteral("Localizar")));
    m_previous->setAccessibleName(m_textFor(QStringLiteral("LocalizarAnterior")));
    m_previous->setToolTip(m_previous->accessibleName() + QStringLiteral(" (Shift+F3)"));
    m_next->setAccessibleName(m_textFor(QStringLiteral("LocalizarProximo")));
    m_next->setToolTip(m_next->accessibleName() + QStringLiteral(" (F3)"));
    m_case->setAccessibleName(m_textFor(QStringLiteral("LocalizarMaiusculas")));
    m_case->setToolTip(m_case->accessibleName());
    m_close->setAccessibleName(m_textFor(QStringLiteral("LocalizarFechar")));
    m_close->setToolTip(m_close->accessibleName() + QStringLiteral(" (Esc)"));
    m_count->setText(countText());
}

// Sizes the bar to its hint and pins it 4 pixels inside the viewport's top right corner, narrowing
// it to the viewport width minus 8 when needed. Example: a viewport from 0 to 599 and a hint width
// of 300 give x = 599 - 300 - 4 + 1 = 296, so the bar spans 296..595 and ends 4 pixels from the
// edge.
void FindBar::place()
{
    adjustSize();
    const QRect area = m_view.viewport()->geometry();
    const int width = std::min(sizeHint().width(), std::max(0, area.width() - 8));
    setGeometry(area.right() - width - 4 + 1, area.top() + 4, width, sizeHint().height());
}

// Places the bar on every open so it follows viewport resizes, then focuses and selects the field
// so typing replaces the old text.
void FindBar::open()
{
    place();
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    // A one-line console selection seeds the field only when the field is empty; multi-line
    // selections are never used. setText fires textChanged, which restarts the search.
    if (m_view.hasSelection() && !m_view.selectedText().contains(QLatin1Char('\n')) &&
        m_view.selectedText() != m_field->text() && m_field->text().isEmpty()) {
        m_field->setText(m_view.selectedText());
        m_field->selectAll();
    }
}

// Hides the bar, stops the search and hands keyboard focus back to the console view.
void FindBar::close()
{
    hide();
    m_search.stop();
    m_view.setFocus(Qt::OtherFocusReason);
}

// Forgets the current match and records where matching resumes: the selection start if there is a
// selection, otherwise the caret. searchChanged then picks the first match at or after this
// origin.
void FindBar::restart()
{
    m_current = -1;
    m_origin = m_view.hasSelection() ? m_view.selectionStart() : m_view.caretPosition();
    m_search.start(m_field->text(), m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Runs on each change signal from the search, which may come many times while matches accumulate.
// A current index that is still in range is kept, so the selection does not jump as results grow.
void FindBar::searchChanged()
{
    const std::vector<qint64>& found = m_search.matches();
    if (found.empty()) {
        // With no matches, nothing is current, and the count shows the searching or none text.
        m_current = -1;
    } else if (m_current < 0 || m_current >= qsizetype(found.size())) {
        // The first match at or after where the search began, once one is known.
        const auto at = std::lower_bound(found.begin(), found.end(), m_origin);
        // Example: matches at 10, 40 and 90 with origin 50 give index 2, the match at 90. When no
        // match lies at or after the origin, the choice waits until the search stops and then
        // wraps to the first match.
        if (at != found.end()) {
            m_current = at - found.begin();
            showCurrent();
        } else if (!m_search.searching()) {
            m_current = 0;
            showCurrent();
        }
    }
    m_count->setText(countText());
    // The repaint lets the console redraw its own marks for the other matches.
    m_view.viewport()->update();
}

// Returns empty when there is no search text, and a searching or none message while there are no
// matches. Otherwise it fills the counting text with the 1-based current index, or a dash, and the
// total. A trailing ellipsis marks a count that may still grow. Example: the third of 12 found
// while still scanning gives 3, 12 and the ellipsis.
QString FindBar::countText() const
{
    if (m_search.needle().isEmpty()) return QString();
    if (m_search.count() == 0)
        return m_textFor(m_search.searching() ? QStringLiteral("LocalizarBuscando")
                                              : QStringLiteral("LocalizarNenhum"));
    QString text = m_textFor(QStringLiteral("LocalizarContagem"))
                       .arg(m_current >= 0 ? QString::number(m_current + 1) : QStringLiteral("-"))
                       .arg(m_search.count());
    if (m_search.searching()) text += QStringLiteral("…");
    return text;
}

// Ignores an out-of-range index. Otherwise it selects from the match's start offset over the
// search's match length and updates the count label.
void FindBar::showCurrent()
{
    const std::vector<qint64>& found = m_search.matches();
    if (m_current < 0 || m_current >= qsizetype(found.size())) return;
    const qint64 start = found[std::size_t(m_current)];
    m_view.select(start, start + m_search.length());
    m_count->setText(countText());
}

// With no current match, starts at the first match beginning at or after the caret; upper_bound on
// caret - 1 finds it. Example: matches 10, 40 and 90 with the caret at 40 give index 1, and a
// caret at 91 wraps to index 0. Otherwise it advances by one and wraps from the last match to the
// first.
void FindBar::findNext()
{
    const std::vector<qint64>& found = m_search.matches();
    if (found.empty()) return;
    if (m_current < 0) {
        const auto at = std::upper_bound(found.begin(), found.end(), m_view.caretPosition() - 1);
        m_current = at == found.end() ? 0 : at - found.begin();
    } else {
        m_current = (m_current + 1) % qsizetype(found.size());
    }
    showCurrent();
}

// With no current match, takes the last match starting before the selection start, or wraps to the
// last match. Example: matches 10, 40 and 90 with a selection start of 40 give index 0, and a
// start of 5 gives index 2. Otherwise it steps back one; adding the size before the modulo keeps
// index 0 from going to -1.
void FindBar::findPrevious()
{
    const std::vector<qint64>& found = m_search.matches();
    if (found.empty()) return;
    if (m_current < 0) {
        const auto at = std::lower_bound(found.begin(), found.end(), m_view.selectionStart());
        m_current = at == found.begin() ? qsizetype(found.size()) - 1 : (at - found.begin()) - 1;
    } else {
        m_current = (m_current + qsizetype(found.size()) - 1) % qsizetype(found.size());
    }
    showCurrent();
}

// Escape closes the bar. Return, Enter and F3 go to the next match, or to the previous one with
// Shift held. Any other key goes to the base class.
void FindBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F3:
            if (event->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return;
        default:
            QFrame::keyPressEvent(event);
    }
}

}  // namespace qv
