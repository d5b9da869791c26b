#pragma once

#include <QSize>
#include <QWidget>
#include <array>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace qv {

class Program;

// What the language window needs from the main window.
class LanguageWindowHost {
public:
    virtual ~LanguageWindowHost() = default;
    // Relabels every window of the program in the current language, in place: an open
    // line and the console stay as they are.
    virtual void retranslate() = 0;
    // Enables TimerCarregaLinks, so that the link list is fetched again when it fires.
    virtual void enableLinkTimer() = 0;
    // The main window's outer size (frame included), device-independent pixels.
    virtual QSize mainWindowOuterSize() const = 0;
};

// x_Idioma: the language window. A top-level window of its own with a fixed border and no
// minimise or maximise buttons; it stays open after a choice.
//
// The window deletes itself when closed; keep it in a QPointer so that the next opening
// creates it afresh (running its load steps again) and an open one is only brought forward:
//
//     if (!m_language)
//         m_language = new LanguageWindow(program, *this, this);
//     m_language->present();
class LanguageWindow : public QWidget {
    Q_OBJECT
public:
    LanguageWindow(Program& program, LanguageWindowHost& host, QWidget* parent = nullptr);
    ~LanguageWindow() override;

    // Shows the window, brings it to the front and gives it the focus.
    void present();

    void placeWindow();
    void markCurrentLanguage();
    // The click on the button of language `index` (1 Portuguese, 2 English, 3 Spanish).
    void chooseLanguage(int index);

    // btIdioma(1..3); nullptr outside.
    QPushButton* btIdioma(int index) const;
    QLabel* lbFundoIdioma() const { return m_lbFundoIdioma; }

    // The marking label's Top (twips, within Frame1) for a language; none outside 1 to 3.
    static std::optional<int> markingTop(int language);

protected:
    void changeEvent(QEvent* event) override;

private:
    void load();
    void applyTexts();

    Program& m_program;
    LanguageWindowHost& m_host;
    QGroupBox* m_frame1;
    QLabel* m_lbFundoIdioma;
    std::array<QPushButton*, 3> m_buttons{};
};

}  // namespace qv
