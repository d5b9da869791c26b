#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;

namespace qv {

class ClickableLabel;
class ComponentFiles;
class Program;

// Sobre: the About window. A top-level window of its own (never an MDI child) with the
// program's name and version, the maker's notices, the serial component's state and picture
// links to the maker's pages. It changes no program state.
//
// The window deletes itself when closed; keep it in a QPointer so that the next opening
// creates it afresh (running its load steps again) and an open one is only brought forward:
//
//     if (!m_about)
//         m_about = new AboutWindow(program, toolbarCaption12, openLink, frameGeometry().size(),
//         this);
//     m_about->present();
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    using OpenLink = std::function<void(const QString&)>;

    // `title` is the main window's toolbar button 12 caption; `openLink` opens a link list
    // entry (an empty entry is passed on as it is); `mainWindowOuterSize` places the window.
    // `componentFiles` replaces the real file system for the component check (tests).
    AboutWindow(const Program& program, const QString& title, OpenLink openLink,
                const QSize& mainWindowOuterSize, QWidget* parent = nullptr,
                const ComponentFiles* componentFiles = nullptr);
    ~AboutWindow() override;

    // Shows the window, brings it to the front and gives it the focus.
    void present();

    // Link clicks, also reachable by the mouse on the pictures.
    void Image2_Click();
    void Image3_Click();
    void LYou_Click();
    void openSocialLink();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The texts that follow the language in force.
    void applyTexts();
    void load(const QString& title, const QSize& mainWindowOuterSize,
              const ComponentFiles& componentFiles);
    void open(int linkNumber) const;

    const Program& m_program;
    OpenLink m_openLink;

    QLabel* m_lbVersao;
    QLabel* m_lbDes;
    QGroupBox* m_frameAdd;
    QLabel* m_lblDisclaimer;
    QLabel* m_lbOCX;
    QLabel* m_ok;
    QLabel* m_no;
};

}  // namespace qv
