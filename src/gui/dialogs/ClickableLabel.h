#pragma once

#include <QLabel>

namespace qv {

// The program's one clickable picture or label: it acts on a left click, pressed
// and released over it, and tells when the button goes down and up (for a
// pressed look).
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

    // Reachable by Tab as a link named `name`: Enter or Space opens it, and it
    // shows a focus frame while it has the focus.
    void makeKeyboardLink(const QString& name);

Q_SIGNALS:
    void pressed();
    void released();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
};

}  // namespace qv
