// The keyboard: shortcuts, F6 and Ctrl+Tab between the main window and the
// console, Enter in the port list, the tab order, Escape in the side windows,
// the side windows above the main window, accessible names, and About's links.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "console/ConsoleView.h"
#include "console/ConsoleWindow.h"
#include "console/FindBar.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/ClickableLabel.h"
#include "dialogs/LanguageWindow.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// The offscreen platform has no window manager to activate windows: the test
// makes `window` the active one, as a click on it would.
bool activate(QWidget* window)
{
    // qWaitFor keeps processing events until the active window is `window` or its default timeout
    // passes, and then returns false, so every caller wraps the result in EXPECT or ASSERT.
    QApplication::setActiveWindow(window);
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// A started program with its language setting and three links written beforehand and its main
// window made active; each test case builds a fresh one, so focus, console and connection state
// never carry over from an earlier case.
struct Rig {
    // The default 2 is the language whose texts the accessible-name cases show in English.
    explicit Rig(int language = 2)
    {
        p.allowStartup();
        // The setting is the number followed by CR LF, e.g. "2\r\n" for the default, and the
        // started program comes up in that language, as the accessible-name cases check.
        QFile language_file(p.program.languageSetting.path());
        EXPECT_TRUE(language_file.open(QIODevice::WriteOnly));
        language_file.write(QByteArray::number(language) + "\r\n");
        language_file.close();
        QFile max(p.outside.folders.program + QStringLiteral("/max.txt"));
        EXPECT_TRUE(max.open(QIODevice::WriteOnly));
        max.close();
        // These are the entries About's pictures open (Image2 and Image3 open 2, linkIns opens 11,
        // LYou opens 12), so the AboutLinks test has four non-empty links to open.
        p.state().links[2] = QStringLiteral("https://quillon.example.test/");
        p.state().links[11] = QStringLiteral("https://social.example.test/");
        p.state().links[12] = QStringLiteral("https://videos.example.test/");
        // The Rig owns the window, so it is destroyed when the Rig leaves scope at the end of each
        // loop pass.
        window = test::startProgram(p.program, p.session);
        EXPECT_TRUE(window);
        // QApplication::focusWidget only reports a widget in the active window, so without this
        // step key() would send every key to the main window instead of the focused control.
        EXPECT_TRUE(activate(window.get()));
    }
    // Looked up by object name on every call; callers dereference the result without checking it.
    QComboBox* ports() const { return window->findChild<QComboBox*>(QStringLiteral("cbPortas")); }
    // Null while the console is closed, which lets the F6 test check that the key brought it back.
    ConsoleView* view() const { return window->console() ? window->console()->view() : nullptr; }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go where a user's would: to the focused widget, or to the main window when nothing
        // has focus, so each shortcut is tried from whichever control the test focused.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, key, modifiers);
    }
    FakeProgram p;
    std::unique_ptr<MainWindow> window;
};

TEST(Keyboard, ShortcutsWorkFromThePortListAndFromTheConsole)
{
    // Every shortcut is tried twice, once from the port combo box and once from the console view,
    // each pass with its own Rig.
    for (const bool fromConsole : {false, true}) {
        SCOPED_TRACE(fromConsole ? "from the console" : "from the port list");
        Rig k;
        ASSERT_NE(k.view(), nullptr);
        // Focus is set again before each shortcut because the one before it may have moved it, as
        // Ctrl+F does by focusing the find bar's field.
        auto focus = [&] {
            if (fromConsole)
                k.view()->setFocus();
            else
                k.ports()->setFocus();
        };
        // The log gets a line so that Ctrl+S has something to save and Ctrl+L something to clear;
        // processEvents delivers whatever the append queued before any key is sent.
        k.p.session.log().append("boot log line\r\n");
        QCoreApplication::processEvents();

        // Ctrl+Plus and Ctrl+Minus: the console's font, a point at a time.
        focus();
        // One Plus and two Minus clicks: a 10 pt font goes to 11, then to 10 and 9, which is why
        // the check is against points - 1.
        const qreal points = k.view()->font().pointSizeF();
        k.key(Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_EQ(k.view()->font().pointSizeF(), points + 1);
        k.key(Qt::Key_Minus, Qt::ControlModifier);
        k.key(Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_EQ(k.view()->font().pointSizeF(), points - 1);

        // Ctrl+F: the find bar, its field focused.
        focus();
        k.key(Qt::Key_F, Qt::ControlModifier);
        ASSERT_NE(k.view()->findBar(), nullptr);
        EXPECT_TRUE(k.view()->findBar()->isVisible());
        EXPECT_TRUE(k.view()->findBar()->field()->hasFocus());
        // Escape goes to the focused field, so this checks that the bar closes from its own field.
        k.key(Qt::Key_Escape);
        EXPECT_FALSE(k.view()->findBar()->isVisible());

        // Ctrl+S: the capture saved on the Desktop.
        focus();
        k.key(Qt::Key_S, Qt::ControlModifier);
        // A wait rather than an immediate check, since the file may appear after the click
        // returns; any file in the fake Desktop folder passes.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !QDir(k.p.outside.folders.desktop).entryList(QDir::Files).isEmpty(); }));

        // Ctrl+L: the capture cleared.
        focus();
        k.key(Qt::Key_L, Qt::ControlModifier);
        EXPECT_FALSE(k.p.session.log().hasDeviceBytes());

        // F5: the port list filled again from the system's ports.
        SerialPortEntry usb;
        usb.portName = QStringLiteral("ttyUSB3");
        k.p.outside.serial.ports = {usb};
        focus();
        k.key(Qt::Key_F5);
        EXPECT_NE(k.ports()->findText(QStringLiteral("ttyUSB3")), -1);
    }
}

TEST(Keyboard, F6AndCtrlTabMoveBetweenTheMainWindowAndTheConsole)
{
    // F6 and Ctrl+Tab go through the same three steps, each with a fresh Rig.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_F6, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        Rig k;
        k.ports()->setFocus();
        k.key(key, modifiers);
        EXPECT_TRUE(k.view()->hasFocus()) << key;
        k.key(key, modifiers);
        // Focus may land on the editable combo's line edit instead of the combo itself, hence the
        // isAncestorOf check.
        EXPECT_TRUE(k.ports()->isAncestorOf(QApplication::focusWidget()) || k.ports()->hasFocus())
            << key;
        // With the console closed, the key opens it.
        k.window->unloadConsole();
        // Sending the deferred deletions runs any deleteLater left by the unload now, so the key
        // meets a closed console.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        k.key(key, modifiers);
        ASSERT_NE(k.view(), nullptr) << key;
        EXPECT_TRUE(k.view()->hasFocus()) << key;
    }
}

TEST(Keyboard, EnterInThePortListConnects)
{
    Rig k;
    k.ports()->setFocus();
    // A path that is typed, not picked from the list: openedPaths holding exactly it shows one
    // open with the text as written.
    k.ports()->setEditText(QStringLiteral("/dev/ttyUSB7"));
    QTest::keyClick(k.ports()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(k.p.session.isConnected());
    EXPECT_EQ(k.p.outside.serial.fakeLine.openedPaths, QStringList{QStringLiteral("/dev/ttyUSB7")});
    // Enter again does not disconnect what it connected.
    QTest::keyClick(k.ports()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(k.p.session.isConnected());
}

TEST(Keyboard, TabGoesThroughThePortPanelAndTheToolbarButtons)
{
    Rig k;
    k.ports()->setFocus();
    // The toolbar buttons all share the object name "Botoes" and differ only by their "index"
    // property, so they are recorded as "Botoes:<index>".
    const QStringList expected = {QStringLiteral("cbModelos"), QStringLiteral("Botoes:1"),
                                  QStringLiteral("Botoes:2"),  QStringLiteral("Botoes:10"),
                                  QStringLiteral("Botoes:12"), QStringLiteral("Botoes:0")};
    QStringList got;
    for (int i = 0; i < expected.size(); ++i) {
        k.key(Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        // An editable combo box gives focus to its line edit, so its parent is recorded instead.
        if (w && w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()))
            w = w->parentWidget();  // an editable combo's line edit
        ASSERT_NE(w, nullptr);
        got.append(w->objectName() == QLatin1String("Botoes")
                       ? QStringLiteral("Botoes:%1").arg(w->property("index").toInt())
                       : w->objectName());
    }
    EXPECT_EQ(got, expected);
    // Space on a focused toolbar button presses it: About opens.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_NE(k.window->aboutWindow(), nullptr);
}

TEST(SideWindows, StayAboveTheMainWindowAndEscapeClosesThem)
{
    for (const ToolbarButton which : {ToolbarButton::About, ToolbarButton::Language}) {
        Rig k;
        // Each side window is opened through the same handler as its toolbar button, each in its
        // own Rig.
        k.window->onToolbarButton(which);
        QWidget* side = which == ToolbarButton::About
                            ? static_cast<QWidget*>(k.window->aboutWindow())
                            : static_cast<QWidget*>(k.window->languageWindow());
        ASSERT_NE(side, nullptr);
        ASSERT_NE(side->windowHandle(), nullptr);
        // The transient parent is the window-system link that keeps the side window stacked above
        // the main window.
        EXPECT_EQ(side->windowHandle()->transientParent(), k.window->windowHandle());
        EXPECT_TRUE(side->isWindow());
        ASSERT_TRUE(activate(side));
        // Escape may hide the window or delete it; the QPointer goes null on deletion, so the
        // check accepts either.
        QPointer<QWidget> watch(side);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : side,
                        Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watch.isNull() || !watch->isVisible());
    }
}

TEST(AccessibleNames, EveryControlTheKeyboardReachesHasOneInEachLanguage)
{
    const struct {
        int language;
        const char* zoomIn;
        const char* zoomOut;
    } cases[] = {
        {1, "Aumentar o texto do console", "Diminuir o texto do console"},
        {2, "Larger console text", "Smaller console text"},
        {3, "Aumentar el texto de la consola", "Reducir el texto de la consola"},
    };
    for (const auto& c : cases) {
        // The Rig's setting file selects the language, so the names are checked as loaded at
        // start-up.
        Rig k(c.language);
        ConsoleWindow* console = k.window->console();
        ASSERT_NE(console, nullptr);
        EXPECT_EQ(console->findChild<QToolButton*>(QStringLiteral("btZoomMais"))->accessibleName(),
                  QString::fromUtf8(c.zoomIn));
        EXPECT_EQ(console->findChild<QToolButton*>(QStringLiteral("btZoomMenos"))->accessibleName(),
                  QString::fromUtf8(c.zoomOut));
        // The find bar is opened so that its controls pass the visibility filter below and are
        // checked too.
        k.view()->openFind();
        // Every widget that takes the keyboard's focus is named, by its text or its own name.
        for (QWidget* w : k.window->findChildren<QWidget*>()) {
            // Only widgets reachable by Tab and visible within the main window count; hidden ones
            // are skipped.
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(k.window.get())) continue;
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
                continue;  // the combo box holding it is named
            if (w->inherits("QScrollBar") || w->inherits("QMdiSubWindow")) continue;
            QString name = w->accessibleName();
            // A button with no accessible name falls back to its text, which screen readers also
            // announce.
            if (name.isEmpty())
                if (auto* b = qobject_cast<QAbstractButton*>(w)) name = b->text();
            // Trimmed, so a name made only of spaces fails too.
            EXPECT_FALSE(name.trimmed().isEmpty())
                << c.language << " " << w->metaObject()->className() << " "
                << w->objectName().toStdString();
        }
    }
}

TEST(AboutLinks, ReachedByTabAndOpenedWithEnter)
{
    Rig k;
    k.window->onToolbarButton(ToolbarButton::About);
    AboutWindow* about = k.window->aboutWindow();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(activate(about));
    const QStringList order = {QStringLiteral("Image2"), QStringLiteral("Image3"),
                               QStringLiteral("linkIns"), QStringLiteral("LYou")};
    // Focus starts on the first picture; each later one must be reached by a single Tab.
    about->findChild<ClickableLabel*>(order.first())->setFocus();
    QStringList reached;
    for (int i = 0; i < order.size(); ++i) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        reached.append(w->objectName());
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        // Enter opens the focused link and Tab moves on; Image2 and Image3 both open link 2, so
        // four opens are expected though only three links differ.
        QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClick(w, Qt::Key_Tab);
    }
    EXPECT_EQ(reached, order);
    EXPECT_EQ(k.p.outside.shell.opened.size(), 4);
}

}  // namespace
}  // namespace qv::test
