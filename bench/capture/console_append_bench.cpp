// Appending 1 KB chunks to a console that already holds 50 MB: the console's
// model and view (only the chunk is inserted) against setting the whole text
// of a plain text box each time, as the receive loop once did.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <memory>

#include "BootLog.h"
#include "capture/ConsoleText.h"
#include "console/ConsoleView.h"

namespace {

constexpr qsizetype kConsoleBytes = 50 * 1024 * 1024;

// Boot-log-like lines as the receive loop leaves them (CR CR LF line ends).
QString logText(qsizetype size) { return bootLog(size, QStringLiteral("\r\r\n")); }

const QString& chunk()
{
    static const QString c = logText(1024);
    return c;
}

// The consoles live until main() ends, before the application goes.
struct Consoles {
    std::unique_ptr<qv::ConsoleText> model;
    std::unique_ptr<qv::ConsoleView> view;
    std::unique_ptr<QPlainTextEdit> wholeTextBox;
    QString wholeText;
};
Consoles* g_consoles = nullptr;

qv::ConsoleText& ourConsole()
{
    if (!g_consoles->model) {
        g_consoles->model = std::make_unique<qv::ConsoleText>();
        g_consoles->view = std::make_unique<qv::ConsoleView>(*g_consoles->model);
        g_consoles->view->resize(1150, 560);
        g_consoles->view->show();
        g_consoles->model->setText(logText(kConsoleBytes));
        QApplication::processEvents();
    }
    return *g_consoles->model;
}

// Model and view, without drawing: the cost of one append itself.
void BM_ConsoleAppend(benchmark::State& state)
{
    qv::ConsoleText& model = ourConsole();
    for (auto _ : state) model.append(chunk());
    state.SetBytesProcessed(state.iterations() * chunk().size());
    state.counters["console_MB"] = double(model.store().shownSize()) / (1024 * 1024);
}
BENCHMARK(BM_ConsoleAppend)->Unit(benchmark::kMicrosecond);

// The shown text of the whole console read in slices of 256 K characters, as the
// accessibility event of each shown slice and a large copy read it.
void BM_ShownTextInSlices(benchmark::State& state)
{
    const qv::ConsoleStore& store = ourConsole().store();
    constexpr qint64 kSlice = 256 * 1024;
    qint64 characters = 0;
    for (auto _ : state) {
        characters = 0;
        for (qint64 from = 0; from < store.shownSize(); from += kSlice)
            characters += store.shownText(from, from + kSlice).size();
    }
    state.SetBytesProcessed(state.iterations() * characters);
    state.counters["characters"] = double(characters);
}
BENCHMARK(BM_ShownTextInSlices)->Unit(benchmark::kMillisecond);

// The same, drawing the window after each append (a poll's worth of work).
void BM_ConsoleAppendAndDraw(benchmark::State& state)
{
    qv::ConsoleText& model = ourConsole();
    for (auto _ : state) {
        model.append(chunk());
        QApplication::processEvents();
    }
    state.SetBytesProcessed(state.iterations() * chunk().size());
    state.counters["console_MB"] = double(model.store().shownSize()) / (1024 * 1024);
}
BENCHMARK(BM_ConsoleAppendAndDraw)->Unit(benchmark::kMicrosecond);

// Setting the whole text each time and putting the caret at the end, drawn.
void BM_SetWholeTextAndDraw(benchmark::State& state)
{
    if (!g_consoles->wholeTextBox) {
        auto edit = std::make_unique<QPlainTextEdit>();
        edit->setUndoRedoEnabled(false);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->resize(1150, 560);
        edit->show();
        g_consoles->wholeTextBox = std::move(edit);
        g_consoles->wholeText = logText(kConsoleBytes);
    }
    QPlainTextEdit& edit = *g_consoles->wholeTextBox;
    for (auto _ : state) {
        g_consoles->wholeText += chunk();
        edit.setPlainText(g_consoles->wholeText);
        QTextCursor end = edit.textCursor();
        end.movePosition(QTextCursor::End);
        edit.setTextCursor(end);
        QApplication::processEvents();
    }
    state.SetBytesProcessed(state.iterations() * chunk().size());
}
BENCHMARK(BM_SetWholeTextAndDraw)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Consoles consoles;
    g_consoles = &consoles;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
