/*
 * These tests check how the program starts and how its main window behaves, each working on a
 * FakeProgram whose files, state and terminator stand in for the outside world. Start-up is
 * checked first: it sets the version and window title, reads the remembered language, and
 * maximises the window unless a max.txt file sits in the program folder. The window tests then
 * cover four behaviours. Closing the window ends the program at once, the model list starts with
 * nothing chosen, retranslate() relabels only some controls, and the logo stays centred over the
 * MDI area's background as the window is resized.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QToolButton>
#include <QtTest/QTest>

#include "main/MainWindow.h"
#include "main/Startup.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// Any existing file is truncated. A failed open aborts only this helper, not the calling test, but
// the test is still marked failed.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(Startup, TitleVersionAndRememberedLanguage)
{
    FakeProgram p;
    p.allowStartup();
    // The version is cleared first, so the check below proves that start-up fills it in rather
    // than finding it already set.
    p.state().appVersion.clear();
    // The spaces and CRLF around the number must be trimmed for the language to come out as 2.
    writeFile(p.program.languageSetting.path(), " 2 \r\n");
    auto window = test::startProgram(p.program, p.session);
    ASSERT_TRUE(window);
    EXPECT_EQ(p.state().appVersion, QStringLiteral("2.0"));
    EXPECT_EQ(p.state().languageId, 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillon Varda - v2.0 ravelin.example.test"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lbFramePorta"))->text(),
              QStringLiteral("Serial Port:"));
    // A successful start must not have called the terminator.
    EXPECT_FALSE(p.outside.terminator.ended());
}

TEST(Startup, MaximisedUnlessMaxFileExists)
{
    // Each round builds a fresh FakeProgram, so a max.txt written in the true round cannot leak
    // into the false one.
    for (bool maxFile : {false, true}) {
        FakeProgram p;
        p.allowStartup();
        if (maxFile)
            writeFile(p.outside.folders.program + QStringLiteral("/max.txt"), QByteArray());
        auto window = test::startProgram(p.program, p.session);
        ASSERT_TRUE(window);
        // Streaming maxFile into the failure message names the round that failed.
        EXPECT_EQ(window->isMaximized(), !maxFile) << maxFile;
    }
}

TEST(MainWindow, ClosingEndsTheProgramAtOnce)
{
    FakeProgram p;
    p.allowStartup();
    auto window = test::startProgram(p.program, p.session);
    ASSERT_TRUE(window);
    // Nothing processes events between close() and the check, so the single 0 status must be
    // recorded synchronously.
    window->close();
    EXPECT_EQ(p.outside.terminator.statuses, QList<int>{0});
}

TEST(MainWindow, ModelListHoldsTheModelsWithNothingChosen)
{
    FakeProgram p;
    p.allowStartup();
    auto window = test::startProgram(p.program, p.session);
    auto* models = window->findChild<QComboBox*>(QStringLiteral("cbModelos"));
    ASSERT_TRUE(models);
    // Beyond the count, indices 0, 16 and 28 pin the first, a middle and the last entry.
    ASSERT_EQ(models->count(), 29);
    EXPECT_EQ(models->itemText(0), QStringLiteral("iPads"));
    EXPECT_EQ(models->itemText(16), QStringLiteral("SE 2"));
    EXPECT_EQ(models->itemText(28), QStringLiteral("14 Pro Max"));
    EXPECT_EQ(models->currentIndex(), -1);
    EXPECT_EQ(models->currentText(), QString());
}

TEST(MainWindow, LanguageRelabelsExactlyTheListedControls)
{
    FakeProgram p;
    p.allowStartup();
    auto window = test::startProgram(p.program, p.session);
    auto label = [&](const char* name) {
        return window->findChild<QLabel*>(QLatin1String(name))->text();
    };
    // These are the labels in the default language, before any change.
    EXPECT_EQ(window->toolbarButton(ToolbarButton::Connect)->text(), QStringLiteral("Conectar"));
    EXPECT_EQ(window->toolbarButton(ToolbarButton::About)->text(), QStringLiteral("Sobre"));
    EXPECT_EQ(label("St2"), QStringLiteral("Versão Beta"));

    // The language lives in the shared state, and the window picks it up only when retranslate()
    // runs.
    p.state().languageId = 2;
    window->retranslate();
    EXPECT_EQ(label("lbFramePorta"), QStringLiteral("Serial Port:"));
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("cbPortas"))->toolTip(),
              QStringLiteral("Port Serial communicating with the device"));
    EXPECT_EQ(label("lbModelo"), QStringLiteral("Model:"));
    EXPECT_EQ(window->toolbarButton(ToolbarButton::Connect)->text(), QStringLiteral("Connect"));
    EXPECT_EQ(window->toolbarButton(ToolbarButton::About)->text(), QStringLiteral("About"));
    EXPECT_EQ(label("St2"), QStringLiteral("Beta Version"));
    // Unchanged by a language change.
    EXPECT_EQ(window->toolbarButton(ToolbarButton::Language)->text(),
              QStringLiteral("Idioma\r\nLanguage"));
    EXPECT_EQ(window->toolbarButton(ToolbarButton::Console)->text(), QStringLiteral("Quillon"));
    EXPECT_EQ(window->toolbarButton(ToolbarButton::AnalysisSite)->text(),
              QStringLiteral("ravelin.example.test"));
    EXPECT_EQ(label("St1"), QStringLiteral("Desconectado"));
    EXPECT_EQ(label("St3"), QString());

    // The Connect button's text also depends on the session's state, read again by retranslate().
    p.session.connectTo(QStringLiteral("/dev/ttyUSB0"));
    window->retranslate();
    EXPECT_EQ(window->toolbarButton(ToolbarButton::Connect)->text(), QStringLiteral("Disconnect"));
}

TEST(MainWindow, LogoStaysCentredAfterEveryResize)
{
    FakeProgram p;
    p.allowStartup();
    // max.txt keeps the window unmaximised, so resize() can actually change its size.
    writeFile(p.outside.folders.program + QStringLiteral("/max.txt"), QByteArray());
    auto window = test::startProgram(p.program, p.session);
    const QSize logo = MainWindow::logoSize();
    EXPECT_EQ(logo, QSize(460, 431));
    // The 300-wide case makes the viewport narrower than the 460-wide logo. For a viewport 1300
    // wide, for example, corner.x is (1300 - 460) / 2 = 420; a tolerance of 1 allows for odd
    // differences.
    for (const QSize& size : {QSize(1324, 787), QSize(900, 700), QSize(300, 500)}) {
        window->resize(size);
        // Processing events lets the resize reach the MDI area, so the viewport size and logo
        // position are current.
        QCoreApplication::processEvents();
        const QSize area = window->mdiArea()->viewport()->size();
        const QPoint corner = window->logoTopLeft();
        // Equal margins on both sides, negative (cut off equally) when the area is narrower.
        EXPECT_LE(std::abs((area.width() - logo.width() - corner.x()) - corner.x()), 1)
            << size.width();
        EXPECT_LE(std::abs((area.height() - logo.height() - corner.y()) - corner.y()), 1);
        if (area.width() < logo.width()) {
            EXPECT_LT(corner.x(), 0);
        }
        const QImage background = window->mdiArea()->background().textureImage();
        ASSERT_FALSE(background.isNull());
        // Dividing by the device pixel ratio compares sizes in logical pixels, so high-DPI screens
        // pass as well.
        EXPECT_EQ(background.size() / background.devicePixelRatio(), area);
    }
}

}  // namespace
}  // namespace qv::test
