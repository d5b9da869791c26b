// quillon-render: draws the program's windows into PNG files, in the three languages, so
// that people can look at them. Run it under an X server (scripts/render-windows does, with
// xvfb-run, once at 100 % and once with QT_SCALE_FACTOR=2); it works offscreen too.
//
//   quillon-render [--out DIR]      (default /tmp/quillon-render)
//
// Files: DIR/<window>-<pt|en|es>-<scale percent>.png. The outside world is a stand-in of the
// tool's own: no network, no serial port, nothing opens, nothing ends the program. Texts that
// do not fit their control are listed on standard error.

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "capture/CaptureSession.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/ComponentCheck.h"
#include "dialogs/LanguageWindow.h"
#include "dialogs/NoticeWindow.h"
#include "main/MainWindow.h"
#include "system/Program.h"

namespace {

using namespace qv;

// --- A quiet outside world ---------------------------------------------------------------

struct Notice {
    // The title and the three language texts of one notice, as the program handed them over, so
    // that main can draw them into a NoticeWindow afterwards.
    QString title, portuguese, english, spanish;
};

// Answers dialogs without showing any: message boxes are printed and declined, and notices are
// only kept.
class QuietDialogs : public Dialogs {
public:
    // Prints the text to standard error and answers No, so a question asked while rendering never
    // waits for a person.
    MessageAnswer messageBox(const QString& text, MessageKind, const QString&) override
    {
        std::fprintf(stderr, "message box: %s\n", qPrintable(text));
        return MessageAnswer::No;
    }
    void notice(const QString& title, const QString& portuguese, const QString& english,
                const QString& spanish) override
    {
        // Overwrites the notice before it; main reads last right after ShowCatalogMessage, so
        // nothing may ask for a notice in between.
        last = {title, portuguese, english, spanish};
    }
    Notice last;
};

class QuietShell : public Shell {
public:
    // Does nothing, so no browser or other program starts.
    void openUrl(const QUrl&) override {}
};

class FixedClock : public Clock {
public:
    // Every call returns the same moment, so any time the windows show is the same on each run and
    // in each language.
    QDateTime now() const override { return QDateTime(QDate(2026, 5, 12), QTime(9, 41)); }
};

class TemporaryFolders : public Folders {
public:
    // Each instance gets its own temporary folder and gives it out as all four folders;
    // QTemporaryDir removes it with everything in it when the object is destroyed.
    TemporaryFolders()
    {
        // max.txt keeps the main window at its designed size instead of maximised.
        QFile max(m_root.path() + QStringLiteral("/max.txt"));
        // A failed open is passed over silently, and the picture then shows the window as the
        // program starts without this file.
        if (max.open(QIODevice::WriteOnly)) max.write("1\r\n");
    }
    QString programFolder() const override { return m_root.path(); }
    QString settingsFolder() const override { return m_root.path(); }
    QString configFolder() const override { return m_root.path(); }
    QString desktopFolder() const override { return m_root.path(); }

private:
    QTemporaryDir m_root;
};

class NoTerminator : public Terminator {
public:
    // Ignores the status, so nothing the program does can end the render run.
    void endProgram(int) override {}
};

class SilentLine : public SerialLine {
public:
    // Every open fails as if the device were gone, so the windows are drawn with no device
    // attached.
    SerialOpenResult open(const QString&) override
    {
        SerialOpenResult result;
        result.outcome = SerialOpenResult::NotFound;
        result.description = QStringLiteral("No such file or directory");
        return result;
    }
    // Never open, nothing to read and no failure to report, whatever the caller does.
    bool isOpen() const override { return false; }
    void close() override {}
    QByteArray readAll() override { return {}; }
    bool hasFailed() const override { return false; }
};

class OnePortBackend : public SerialBackend {
public:
    // Lists a single USB port with vendor and product ids, so port lists in the windows show
    // exactly one entry.
    QList<SerialPortEntry> availablePorts() const override
    {
        SerialPortEntry box;
        box.portName = QStringLiteral("ttyUSB0");
        box.description = QStringLiteral("USB Serial CH340");
        box.hasUsbIds = true;
        box.vendorId = 0x1a86;
        box.productId = 0x7523;
        return {box};
    }
    // Always the same SilentLine, owned by this backend.
    SerialLine& line() override { return m_line; }

private:
    SilentLine m_line;
};

// Answers the link list with twenty entries and everything else with nothing.
class CannedHttp : public HttpClient {
public:
    void send(const HttpRequest& request, QObject* context,
              std::function<void(const HttpResult&)> done) override
    {
        // The answer is worked out at once but delivered 20 ms later through a timer tied to
        // context, so done runs from the event loop as a real reply would, and not at all once
        // context is destroyed.
        const HttpResult result = answer(request);
        QTimer::singleShot(20, context, [done, result] { done(result); });
    }

private:
    static HttpResult answer(const HttpRequest& request)
    {
        // Any path that does not end in /links fails with this message.
        if (!request.url.path().endsWith(QStringLiteral("/links")))
            return HttpResult::failed(QStringLiteral("not served here"));
        QString list = QStringLiteral("links ");
        // Twenty lines after the "links " prefix, each ended by CR LF; for n = 3 the line is
        // [PG3], an address ending in /3, then [/PG3].
        for (int n = 1; n <= 20; ++n)
            list += QStringLiteral("[PG%1] https://links.invalid/%1[/PG%1]\r\n").arg(n);
        // Status 200 with the list encoded as UTF-8.
        return HttpResult::answered(200, list.toUtf8());
    }
};

struct QuietWorld {
    QuietDialogs dialogs;
    QuietShell shell;
    FixedClock clock;
    TemporaryFolders folders;
    NoTerminator terminator;
    OnePortBackend serial;
    CannedHttp http;
    // Bundles the members each time it is called; main creates the world before the Program and
    // keeps it until the end, so the parts stay alive as long as the program uses them.
    Platform platform() { return {dialogs, shell, clock, folders, terminator, serial, http}; }
};

// The component check's other outcomes, to see how the About window shows them.
class PretendComponentFiles : public ComponentFiles {
public:
    // found decides whether the pretend file exists; main makes one with each value.
    explicit PretendComponentFiles(bool found) : m_found(found) {}
    // One candidate path only, so the check looks at no other place.
    QStringList candidates() const override { return {QStringLiteral("/pretend/serial.lib")}; }
    bool exists(const QString&) const override { return m_found; }
    ComponentFacts facts(const QString&) const override
    {
        // Whatever the path, the facts are a readable file with fixed date and version texts; with
        // found true main saves this as the outdated picture.
        ComponentFacts old;
        old.readable = true;
        old.dateText = QStringLiteral("05/12/19 10:31");
        old.version = QStringLiteral("1.0.0");
        return old;
    }

private:
    bool m_found;
};

class ToolLanguageHost : public LanguageWindowHost {
public:
    // Retranslating and the link timer do nothing here; the outer size is the same 1324x700 that
    // the About windows are given.
    void retranslate() override {}
    void enableLinkTimer() override {}
    QSize mainWindowOuterSize() const override { return {1324, 700}; }
};

// --- Rendering ---------------------------------------------------------------------------

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        // Handles events for at least the given time, at most 20 ms per round and at least once
        // even for 0, so layouts, timers such as CannedHttp's reply and painting are done before a
        // picture is taken.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (timer.elapsed() < milliseconds);
}

// Texts wider or taller than their control, as the user would see them cut off.
int reportCutTexts(const QWidget* window, const QString& fileName)
{
    // Counts each visible label, button or group box whose text needs more room than it has,
    // prints one line for each and returns the count.
    int cut = 0;
    auto report = [&](const QWidget* w, const QString& text, const QSize& needs) {
        ++cut;
        std::fprintf(stderr, "%s: %s \"%s\" needs %dx%d, has %dx%d\n", qPrintable(fileName),
                     qPrintable(w->objectName()), qPrintable(QString(text).replace('\n', '|')),
                     needs.width(), needs.height(), w->width(), w->height());
    };
    auto linesOf = [](QString text) {
        // Dropping CR makes CR LF texts measure the same as LF ones.
        text.remove(QLatin1Char('\r'));
        return text.split(QLatin1Char('\n'));
    };
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo skips children that are hidden even while the window itself is shown.
        if (!w->isVisibleTo(window)) continue;
        const QFontMetrics metrics(w->font());
        if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) {
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                // A wrapped label is cut when the height it needs at its present width is more
                // than the height it has.
                const int height = label->heightForWidth(label->width());
                if (height > label->height()) report(w, label->text(), {label->width(), height});
                continue;
            }
            const QStringList lines = linesOf(label->text());
            int widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, metrics.horizontalAdvance(line));
            const int height = int(lines.size()) * metrics.lineSpacing();
            // Small slack against rounding: 1 pixel for one line and leading plus 2 for all; with
            // lineSpacing 17, two lines need 34, so a 30-pixel label with leading 1 allows 33 and
            // is reported.
            if (widest > room.width() || metrics.height() > room.height() + 1 ||
                height > room.height() + metrics.leading() + 2)
                report(w, label->text(), {widest, height});
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w);
                   button && !button->text().isEmpty()) {
            int widest = 0;
            for (const QString& line : linesOf(button->text()))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            if (widest + 8 > button->width())
                report(w, button->text(), {widest + 8, metrics.height()});
        } else if (const auto* box = qobject_cast<const QGroupBox*>(w);
                   box && !box->title().isEmpty()) {
            // The title plus 16 pixels for the frame around it.
            const int needs = metrics.horizontalAdvance(box->title()) + 16;
            if (needs > box->width()) report(w, box->title(), {needs, metrics.height()});
        }
    }
    return cut;
}

// Saves each window as a PNG named after the window, the language and the scale, and keeps the
// totals main reports at the end.
class Renderer {
public:
    // The scale arrives in percent, such as 200 for a device pixel ratio of 2, and is kept as text
    // for the file names.
    Renderer(QString folder, int scalePercent)
        : m_folder(std::move(folder)), m_scale(QString::number(scalePercent))
    {
    }

    void save(QWidget* window, const QString& name, const char* language)
    {
        window->show();
        window->raise();
        // Shown, raised and settled first, since grab draws the widget as it is laid out at that
        // moment.
        settle(150);
        const QString fileName =
            QStringLiteral("%1-%2-%3.png").arg(name, QLatin1String(language), m_scale);
        const QString path = QDir(m_folder).filePath(fileName);
        if (!window->grab().save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            // A failed save counts as a failure and skips the cut-text check for that picture.
            ++failures;
            return;
        }
        cutTexts += reportCutTexts(window, fileName);
        // Only pictures actually written are listed on standard output.
        std::printf("%s\n", qPrintable(path));
    }

    int failures = 0;
    int cutTexts = 0;

private:
    QString m_folder;
    QString m_scale;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillon-render"));

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Draws the program's windows into PNG files, in every language."));
    options.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Folder for the pictures (default %1)."),
                                 QStringLiteral("DIR"), QStringLiteral("/tmp/quillon-render"));
    options.addOption(out);
    // Handles --help and bad options itself, exiting before any window is made.
    options.process(app);

    const QString folder = options.value(out);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 2;
    }

    QuietWorld world;
    Program program(world.platform(), Settings::defaults());
    program.state.appVersion = QStringLiteral("2.0");
    ToolLanguageHost languageHost;

    Renderer renderer(folder, qRound(app.devicePixelRatio() * 100));
    const struct {
        int id;
        const char* code;
    } languages[] = {{1, "pt"}, {2, "en"}, {3, "es"}};

    for (const auto& language : languages) {
        // Set before each window is created, so every window of the round comes up in this
        // language.
        program.state.languageId = static_cast<std::uint8_t>(language.id);

        // The longest of the three-language notices. The main window of the round before
        // named the port through itself; it is gone now.
        program.messages.setPortName([] { return QStringLiteral("ttyUSB0"); });
        // Goes through QuietDialogs::notice, which fills world.dialogs.last read just below.
        program.ShowCatalogMessage(QStringLiteral("MSG_PORTA_EM_USO"));
        {
            const Notice& n = world.dialogs.last;
            NoticeWindow notice;
            notice.setTexts(n.title, n.portuguese, n.english, n.spanish);
            renderer.save(&notice, QStringLiteral("notice"), language.code);
        }

        // Each About window is deleted right after its picture, so only one exists at a time.
        auto* about = new AboutWindow(program, program.settings.analysisSite, {}, QSize(1324, 700));
        renderer.save(about, QStringLiteral("about"), language.code);
        delete about;
        for (const bool found : {true, false}) {
            // files outlives the window that points to it, since the window is deleted within the
            // same pass.
            const PretendComponentFiles files(found);
            about = new AboutWindow(program, program.settings.analysisSite, {}, QSize(1324, 700),
                                    nullptr, &files);
            renderer.save(
                about, found ? QStringLiteral("about-outdated") : QStringLiteral("about-missing"),
                language.code);
            delete about;
        }

        auto* choice = new LanguageWindow(program, languageHost);
        renderer.save(choice, QStringLiteral("language"), language.code);
        delete choice;

        // The main window as it starts, with its console; then the console opened again
        // once the link list has come, which shows its video panel.
        CaptureSession session(world.platform().serial.line());
        // Created after session and reset before the end of the pass, so the window always goes
        // before the session it uses.
        auto main = std::make_unique<MainWindow>(program, session);
        main->showAndLoad();
        // Long enough for the canned link list, which answers after 20 ms, to arrive and be shown.
        settle(700);
        renderer.save(main.get(), QStringLiteral("main"), language.code);
        // Closing the console and opening it again shows it as it looks once the link list has
        // come.
        if (QMdiSubWindow* console = main->mdiArea()->activeSubWindow()) {
            console->close();
            settle(50);
        }
        main->showConsole();
        renderer.save(main.get(), QStringLiteral("main-console"), language.code);
        // The console fills the client area on common screens (less a 40-pixel panel),
        // in the device-independent pixels windows are laid out in.
        for (const QSize screen :
             {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080), QSize(2560, 1440)}) {
            main->setWindowState(Qt::WindowNoState);
            // For 1920x1080 at ratio 2 the window becomes (1920, 1040) / 2 = 960x520
            // device-independent pixels.
            main->resize(QSize(screen.width(), screen.height() - 40) / app.devicePixelRatio());
            settle(100);
            renderer.save(main.get(),
                          QStringLiteral("main-%1x%2").arg(screen.width()).arg(screen.height()),
                          language.code);
        }
        main->hide();
        main.reset();
        // Lets deferred work of the destroyed window run before the next language's round.
        settle(50);
    }

    std::fprintf(stderr, "%d picture(s) failed, %d text(s) may be cut off\n", renderer.failures,
                 renderer.cutTexts);
    // Only pictures that could not be written make the exit status 1; cut texts are reported but
    // do not.
    return renderer.failures == 0 ? 0 : 1;
}
