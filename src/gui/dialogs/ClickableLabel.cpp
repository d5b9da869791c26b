/*
 * Makes a QLabel act like a button. A left press sets m_pressed and emits pressed. The matching
 * release clears the flag and emits released, and it emits clicked only if the pointer is still
 * inside the label. makeKeyboardLink adds Tab focus, so Return, Enter or Space also emit clicked,
 * and paintEvent draws a focus frame.
 */
#include "dialogs/ClickableLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace qv {

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    // Any other button clears the flag, so a right press followed by a left release emits nothing.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
    if (m_pressed) Q_EMIT pressed();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton) Q_EMIT released();
    // Released elsewhere means the user changed their mind.
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ClickableLabel::makeKeyboardLink(const QString& name)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(name);
}

void ClickableLabel::keyPressEvent(QKeyEvent* event)
{
    // A key with any modifier, or a label that was never given a focus policy, falls through to
    // QLabel.
    if (focusPolicy() != Qt::NoFocus && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space)) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickableLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

}  // namespace qv
