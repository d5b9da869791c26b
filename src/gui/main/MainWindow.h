#pragma once

#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QPointer>

#include "dialogs/LanguageWindow.h"
#include "main/MainView.h"

class QComboBox;
class QFrame;
class QLabel;
class QMdiArea;
class QPushButton;
class QToolButton;

namespace qv {

class AboutWindow;
class LinkRefresher;
class PortWatcher;
class Program;
class SerialConnection;

// Inicial: the main frame window. A toolbar strip with the port and model panel,
// the client area that holds the console window, and a status strip.
class MainWindow : public QMainWindow, public MainView, public LanguageWindowHost {
    Q_OBJECT
public:
    explicit MainWindow(Program& program, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the window, running the load steps first.
    void showAndLoad();

    // Relabels the window in the current language.
    void Traducao_Form() override;
    // A toolbar click: the clock check first, then the button's action.
    void Botoes_Click(int index);

    QMdiArea* mdiArea() const { return m_mdi; }
    Program& program() const { return m_program; }
    QToolButton* toolbarButton(int index) const { return m_buttons.value(index); }
    // Where the background logo's top-left corner stands in the client area.
    QPoint logoTopLeft() const;
    static QSize logoSize();
    LinkRefresher* linkRefresher() const { return m_links; }
    SerialConnection* connection() const { return m_connection; }
    PortWatcher* portWatcher() const { return m_portWatcher; }
    // Fills the port list again after the system's ports changed, keeping the
    // user's port while it is still there.
    void refreshPortsKeepingChoice();
    AboutWindow* aboutWindow() const;
    LanguageWindow* languageWindow() const;

    // The language window's calls back into this window.
    void unloadConsole() override;
    void enableLinkTimer() override;
    QSize mainWindowOuterSize() const override;

    // What the serial link shows and reads on this window.
    QString portEditText() const override;
    void setPortEditText(const QString& text) override;
    void setPortEntries(const QStringList& entries, int selected) override;
    void focusPortList() override;
    void setRefreshPictureBorder(bool pressed) override;
    void setConnectCaption(const QString& caption) override;
    void setStatusText(const QString& text) override;
    void setStatusDot(StatusDot dot) override;
    Leitura* showConsole() override;
    Leitura* console() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QWidget* strip);
    void buildStatusStrip(QWidget* strip);
    void fillModelList();
    void MDIForm_Load();

    Program& m_program;
    SerialConnection* m_connection = nullptr;
    PortWatcher* m_portWatcher = nullptr;
    LinkRefresher* m_links = nullptr;
    QPointer<Leitura> m_console;
    QPointer<AboutWindow> m_about;
    QPointer<LanguageWindow> m_language;
    QMdiArea* m_mdi = nullptr;
    QPixmap m_logo;

    QFrame* m_framePorta = nullptr;
    QLabel* m_lbFramePorta = nullptr;
    QComboBox* m_cbPortas = nullptr;
    QLabel* m_imgAtualizarPortas = nullptr;
    QLabel* m_lbModelo = nullptr;
    QComboBox* m_cbModelos = nullptr;
    QMap<int, QToolButton*> m_buttons;
    QPushButton* m_command2 = nullptr;

    QLabel* m_imgStatus = nullptr;
    QLabel* m_st1 = nullptr;
    QLabel* m_lbDataPanic = nullptr;
    QLabel* m_st2 = nullptr;
    QLabel* m_st3 = nullptr;
};

}  // namespace qv
