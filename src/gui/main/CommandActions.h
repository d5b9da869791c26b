#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace qv {

// Every command a person can give the program. One QAction each: the toolbar,
// the console's buttons, the menu bar and the keyboard all trigger the same one.
enum class Command {
    Connect,
    RefreshPorts,
    OpenConsole,
    SaveText,
    Clear,
    Find,
    ZoomIn,
    ZoomOut,
    Follow,
    FaultsPanel,
    SwitchFocusArea,
    Captures,
    AnalyzeOnline,
    AnalysisSite,
    Language,
    About,
    Shortcuts,
    Manual,
    Quit,
};

// The program's commands as actions, with their shortcuts, tooltips (naming the
// shortcut) and menu texts in the current language. The actions live on the main
// window, so their shortcuts work wherever the focus is inside it.
class CommandActions : public QObject {
    Q_OBJECT
public:
    using TextFor = std::function<QString(const QString& key)>;

    // `analysisSite` is the analysis site's address (its command's fixed text).
    CommandActions(QWidget* window, const QString& analysisSite);
    ~CommandActions() override;

    QAction* action(Command command) const { return m_actions.value(command); }
    // In menu order.
    QList<Command> commands() const;

    // Texts in `languageId` (1 Portuguese, 2 English, 3 Spanish); `connected` picks
    // the connect command's text.
    void relabel(const TextFor& textFor, int languageId, bool connected);
    // A text that follows state (the connect command's), with its tooltip.
    void setText(Command command, const QString& text);
    // File, Capture, View and Help.
    void fillMenuBar(QMenuBar* bar);

    // The shortcut as a person reads it ("Ctrl+S"), the first of several; empty when none.
    static QString shortcutText(const QAction* action);
    // `button` triggers `action` and follows its enabled, checked state and tooltip;
    // the button keeps its own caption. A tooltip of the button's own is kept, with
    // the shortcut added.
    static void drive(QAbstractButton* button, QAction* action);

private:
    QWidget* m_window;
    QString m_analysisSite;
    QMap<Command, QAction*> m_actions;
    QList<QMenu*> m_menus;
    int m_languageId = 1;
};

}  // namespace qv
