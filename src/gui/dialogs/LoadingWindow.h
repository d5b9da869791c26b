#pragma once

#include <QFrame>

class QLabel;

namespace qv {

// The small window on screen while the start-up checks talk to the network: the
// logo and "Carregando sistema...", so a slow service is never a silent wait. It
// steps aside by itself as soon as any other window of the program shows (the
// first message box, or the main window).
class LoadingWindow : public QFrame {
    Q_OBJECT
public:
    explicit LoadingWindow(const QString& text, QWidget* parent = nullptr);
    ~LoadingWindow() override;

    QLabel* textLabel() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_text;
};

}  // namespace qv
