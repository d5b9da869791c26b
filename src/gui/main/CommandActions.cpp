/*
 * Keeps one QAction per command, built from a static table that gives each command its object
 * name, menu, shortcuts, and either a catalogue key or its own words in three languages. The
 * constructor creates every action, adds it to the window and records it by command. relabel sets
 * the texts and tooltips. fillMenuBar creates the four menus and files the actions into them in
 * table order. drive ties a button to an action. relabel retitles only menus that fillMenuBar has
 * already made, so fillMenuBar titles them from the language stored at the last relabel.
 */
#include "main/CommandActions.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <array>

namespace qv {

namespace {

// The values index m_menus directly in fillMenuBar, so their order must match the order in which
// the menus are created there and the rows of kMenuTitles.
enum class Menu { File, Capture, View, Help };

using Words = std::array<const char*, 3>;  // Portuguese, English, Spanish

// One row of the command table: which command, its action's object name, the menu it goes in, its
// key sequences (the first one is the one tooltips name), and where its text comes from.
struct Design {
    Command command;
    const char* objectName;
    Menu menu;
    QList<QKeySequence> keys;
    const char* catalogueKey;  // the text catalogue's key, or nullptr for `own`
    Words own;
    // True draws a separator above this action, unless the action would be the first item of its
    // menu.
    bool separatorBefore = false;
};

// Menu order. Texts the catalogue already has come from it; the rest are the
// menu's own.
const QList<Design>& designs()
{
    // The table order is the menu order and also the shortcut list's order through commands().
    // AnalysisSite, Connect and SaveText get special texts in relabel before the catalogue key or
    // the own words are looked at, so AnalysisSite's empty words are never read and Connect's key
    // is overridden by the state.
    static const QList<Design> table = {
        {Command::SaveText,
         "actSaveText",
         Menu::File,
         {QKeySequence(Qt::CTRL | Qt::Key_S)},
         "Salvar",
         {}},
        {Command::Captures,
         "actCaptures",
         Menu::File,
         {QKeySequence(Qt::CTRL | Qt::Key_O)},
         "Capturas",
         {}},
        {Command::Quit,
         "actQuit",
         Menu::File,
         {QKeySequence(Qt::CTRL | Qt::Key_Q)},
         nullptr,
         {"Sair", "Quit", "Salir"},
         true},
        {Command::Connect,
         "actConnect",
         Menu::Capture,
         {QKeySequence(Qt::CTRL | Qt::Key_K)},
         "Conectar",
         {}},
        {Command::RefreshPorts,
         "actRefreshPorts",
         Menu::Capture,
         {QKeySequence(Qt::Key_F5)},
         "AcessAtualizarPortas",
         {}},
        {Command::Clear,
         "actClear",
         Menu::Capture,
         {QKeySequence(Qt::CTRL | Qt::Key_L)},
         "Limpar",
         {}},
        {Command::AnalyzeOnline,
         "actAnalyzeOnline",
         Menu::Capture,
         {QKeySequence(Qt::CTRL | Qt::Key_U)},
         "AnalisarOnline",
         {},
         true},
        {Command::OpenConsole,
         "actOpenConsole",
         Menu::View,
         {QKeySequence(Qt::CTRL | Qt::Key_1)},
         nullptr,
         {"Abrir o console", "Open the console", "Abrir la consola"}},
        {Command::Find,
         "actFind",
         Menu::View,
         {QKeySequence(Qt::CTRL | Qt::Key_F)},
         "Localizar",
         {}},
        {Command::ZoomIn,
         "actZoomIn",
         Menu::View,
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         "AcessZoomMais",
         {},
         true},
        {Command::ZoomOut,
         "actZoomOut",
         Menu::View,
         {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
         "AcessZoomMenos",
         {}},
        {Command::Follow,
         "actFollow",
         Menu::View,
         {QKeySequence(Qt::Key_F8)},
         nullptr,
         {"Seguir o fim do log", "Follow the end of the log", "Seguir el final del log"}},
        {Command::FaultsPanel,
         "actFaultsPanel",
         Menu::View,
         {QKeySequence(Qt::CTRL | Qt::Key_E)},
         nullptr,
         {"Painel de falhas", "Faults panel", "Panel de fallas"}},
        {Command::SwitchFocusArea,
         "actSwitchFocusArea",
         Menu::View,
         {QKeySequence(Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)},
         nullptr,
         {"Alternar entre console e portas", "Switch between console and ports",
          "Alternar entre consola y puertos"}},
        {Command::Language,
         "actLanguage",
         Menu::View,
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
         "Idioma",
         {},
         true},
        {Command::Shortcuts,
         "actShortcuts",
         Menu::Help,
         {QKeySequence(Qt::Key_F1)},
         nullptr,
         {"Atalhos de teclado", "Keyboard shortcuts", "Atajos de teclado"}},
        {Command::Manual,
         "actManual",
         Menu::Help,
         {QKeySequence(Qt::SHIFT | Qt::Key_F1)},
         nullptr,
         {"Manual (README)", "Manual (README)", "Manual (README)"}},
        {Command::AnalysisSite,
         "actAnalysisSite",
         Menu::Help,
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U)},
         nullptr,
         {},
         true},
        {Command::About,
         "actAbout",
         Menu::Help,
         {QKeySequence(Qt::CTRL | Qt::Key_F1)},
         "Sobre",
         {}},
    };
    return table;
}

// One row per Menu value, in enum order, each with Portuguese, English and Spanish titles; the &
// marks the mnemonic letter.
const Words kMenuTitles[] = {{"&Arquivo", "&File", "&Archivo"},
                             {"&Captura", "&Capture", "&Captura"},
                             {"E&xibir", "&View", "&Ver"},
                             {"Aj&uda", "&Help", "Ay&uda"}};

QString word(const Words& words, int languageId)
{
    // languageId 1 to 3 picks that column, and any other value falls back to index 1, the English
    // words. For example, 3 reads index 2, while 0 or 7 read index 1.
    const int at = languageId >= 1 && languageId <= 3 ? languageId - 1 : 1;
    return QString::fromUtf8(words[static_cast<std::size_t>(at)]);
}

// The tooltip a button or action shows: its words, then the shortcut.
QString withShortcut(const QString& words, const QAction* action)
{
    // For example, the words "Limpar" on an action with Ctrl+L give "Limpar (Ctrl+L)", and an
    // action without keys keeps its bare words.
    const QString keys = CommandActions::shortcutText(action);
    return keys.isEmpty() ? words : words + QStringLiteral(" (") + keys + QLatin1Char(')');
}

}  // namespace

// Each action is parented to and added to the window. With the WindowShortcut context, its keys
// fire wherever the focus is inside that window. The map ends up with exactly one action per table
// row.
CommandActions::CommandActions(QWidget* window, const QString& analysisSite)
    : QObject(window), m_window(window), m_analysisSite(analysisSite)
{
    for (const Design& design : designs()) {
        auto* action = new QAction(window);
        action->setObjectName(QLatin1String(design.objectName));
        action->setShortcuts(design.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        m_actions.insert(design.command, action);
    }
    // FaultsPanel is the only command made checkable here, and it starts checked.
    action(Command::FaultsPanel)->setCheckable(true);
    action(Command::FaultsPanel)->setChecked(true);
    // The first labelling passes each key through unchanged with language 1, so the actions carry
    // the catalogue keys or the Portuguese words until the owner relabels them with catalogue
    // texts. No menus exist yet, so no titles change.
    relabel([](const QString& key) { return key; }, 1, false);
}

CommandActions::~CommandActions() = default;

QList<Command> CommandActions::commands() const
{
    QList<Command> result;
    // Read from the table and not from the map, because the QMap orders by enum value, not by menu
    // order.
    for (const Design& design : designs()) result.append(design.command);
    return result;
}

void CommandActions::relabel(const TextFor& textFor, int languageId, bool connected)
{
    // Stored so that a later fillMenuBar titles the menus in this language.
    m_languageId = languageId;
    for (const Design& design : designs()) {
        QString text;
        // The site's address is shown exactly as given to the constructor and is never translated.
        if (design.command == Command::AnalysisSite)
            text = m_analysisSite;
        else if (design.command == Command::Connect)
            text = textFor(connected ? QStringLiteral("Desconectar") : QStringLiteral("Conectar"));
        else if (design.command == Command::SaveText)
            text = textFor(QStringLiteral("Salvar")) + QStringLiteral(" txt");
        else if (design.catalogueKey)
            text = textFor(QString::fromUtf8(design.catalogueKey));
        else
            text = word(design.own, languageId);
        // setText also rebuilds the tooltip, so the shortcut stays appended after every relabel.
        setText(design.command, text);
    }
    // Before fillMenuBar has run, m_menus is empty and this loop does nothing.
    for (int i = 0; i < m_menus.size(); ++i) m_menus[i]->setTitle(word(kMenuTitles[i], languageId));
}

void CommandActions::setText(Command command, const QString& text)
{
    // Every Command value has a row in the table, so the constructor has made an action for each
    // one that can be passed here.
    QAction* act = action(command);
    act->setText(text);
    act->setToolTip(withShortcut(text, act));
}

void CommandActions::fillMenuBar(QMenuBar* bar)
{
    // Both the names and the count of four follow the Menu enum order.
    const char* const names[] = {"menuFile", "menuCapture", "menuView", "menuHelp"};
    for (int i = 0; i < 4; ++i) {
        QMenu* menu = bar->addMenu(word(kMenuTitles[i], m_languageId));
        menu->setObjectName(QLatin1String(names[i]));
        m_menus.append(menu);
    }
    for (const Design& design : designs()) {
        // The Menu value is used as an index, which needs all four menus above to exist.
        QMenu* menu = m_menus[static_cast<int>(design.menu)];
        // The emptiness check keeps a separator from ever leading a menu, even if the table order
        // changes.
        if (design.separatorBefore && !menu->isEmpty()) menu->addSeparator();
        menu->addAction(action(design.command));
    }
}

QString CommandActions::shortcutText(const QAction* action)
{
    // shortcut() is only the first of the action's sequences, so ZoomIn's second key never shows
    // here. NativeText gives the platform's spelling of the keys.
    const QKeySequence keys = action->shortcut();
    return keys.isEmpty() ? QString() : keys.toString(QKeySequence::NativeText);
}

void CommandActions::drive(QAbstractButton* button, QAction* action)
{
    // Read before anything changes, so the button's own tooltip is kept for every later update
    // from the action.
    const QString ownTip = button->toolTip();
    // This drops every earlier clicked connection of the button. For the main window's toolbar, it
    // removes the direct connection made when the toolbar was built, so a click runs the command
    // once, through the action.
    QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    if (action->isCheckable()) {
        button->setCheckable(true);
        button->setChecked(action->isChecked());
        // The button's click toggles it; the action follows without toggling back.
        QObject::connect(button, &QAbstractButton::clicked, action, [action](bool checked) {
            // The click has toggled the button already. Triggering the action only when the two
            // states differ brings the action to the button's state, and never toggles it back
            // against the button.
            if (action->isChecked() != checked) action->trigger();
        });
        // This keeps the button in step when the action is toggled from its key or the menu.
        QObject::connect(action, &QAction::toggled, button, &QAbstractButton::setChecked);
    } else {
        QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    }
    // Runs now and on every change of the action. It copies the enabled state and sets the
    // tooltip: the action's own tooltip (its text and shortcut), or the button's original tooltip
    // with the action's shortcut added.
    auto follow = [button, action, ownTip] {
        button->setEnabled(action->isEnabled());
        button->setToolTip(ownTip.isEmpty() ? action->toolTip() : withShortcut(ownTip, action));
    };
    QObject::connect(action, &QAction::changed, button, follow);
    follow();
}

}  // namespace qv
