/*
 * Tests the language window, which marks the flag of the language in force and labels itself in
 * that language. On a choice it sets the language, relabels, asks the host to retranslate, writes
 * the setting file and then enables the link timer. RecordingHost takes a snapshot at each host
 * call: program state, the window's title, its Portuguese caption, the mark's position and the
 * setting file's bytes. Tests read the order of steps from what had already happened at each call.
 * The fixture's open() sets the language before building the window and then hands the window to
 * the host. TearDown deletes the window through a QPointer, so a window that already destroyed
 * itself is skipped.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "dialogs/LanguageWindow.h"
#include "main/Twips.h"
#include "support/FakePlatform.h"

namespace qv {
namespace {

// What the program looked like at the moment the window called its host.
struct HostCall {
    QString name;
    // Copied from the fake program's state at call time, so a test can tell whether the language
    // was set before the host was called.
    int languageId = 0;
    QString windowTitle;
    QString portugueseCaption;
    int markingTop = -1;      // pixels within Frame1
    QByteArray languageFile;  // idioma.txt as it was; "<none>" when absent
};

class RecordingHost : public LanguageWindowHost {
public:
    explicit RecordingHost(test::FakeProgram& fake) : m_fake(fake) {}

    // Both overrides only record a snapshot; neither changes the window or the program.
    void retranslate() override { record(QStringLiteral("retranslate")); }
    void enableLinkTimer() override { record(QStringLiteral("enableLinkTimer")); }
    // Returns outerSize, which a test may change before open() to steer where the window is
    // placed.
    QSize mainWindowOuterSize() const override { return outerSize; }

    QStringList names() const
    {
        QStringList result;
        for (const HostCall& call : calls) result << call.name;
        return result;
    }
    // Returns the first call with that name, or nullptr when none was recorded; the pointer is
    // good only until calls is changed.
    const HostCall* find(const QString& name) const
    {
        for (const HostCall& call : calls)
            if (call.name == name) return &call;
        return nullptr;
    }

    // Set by the fixture right after construction; while it is null, record() leaves the window
    // fields at their defaults (empty texts, markingTop -1).
    LanguageWindow* window = nullptr;
    QSize outerSize{1324, 700};
    QList<HostCall> calls;

private:
    void record(const QString& name)
    {
        HostCall call;
        call.name = name;
        // Read from the fake state, not the window, so it shows whether the program itself already
        // holds the new language.
        call.languageId = m_fake.state().languageId;
        if (window) {
            call.windowTitle = window->windowTitle();
            call.portugueseCaption = window->btIdioma(1)->text();
            call.markingTop = window->lbFundoIdioma()->y();
        }
        QFile file(m_fake.program.languageSetting.path());
        call.languageFile = file.open(QIODevice::ReadOnly) ? file.readAll() : "<none>";
        calls << call;
    }

    test::FakeProgram& m_fake;
};

class LanguageWindowTest : public ::testing::Test {
protected:
    void open(int language)
    {
        // The language must be in the fake state before construction, because the tests expect a
        // freshly built window to be marked and labelled already.
        fake.state().languageId = static_cast<std::uint8_t>(language);
        window = new LanguageWindow(fake.program, host);
        host.window = window;
    }
    void writeLanguageFile(const QByteArray& content)
    {
        QFile file(fake.program.languageSetting.path());
        // ASSERT inside a void helper returns only from the helper; the calling test goes on even
        // if the file could not be opened.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // The QPointer reads null once the window has been destroyed by any route, and deleting a null
    // pointer does nothing.
    void TearDown() override { delete window.data(); }

    // fake is declared before host because host keeps a reference to it and members are built in
    // declaration order.
    test::FakeProgram fake;
    RecordingHost host{fake};
    QPointer<LanguageWindow> window;
};

// --- Marking the language in force -----------------------------------------------------

struct MarkingCase {
    int language;
    // Expected top of the mark in twips; tests convert it with px() before comparing it with the
    // pixel y.
    int topTwips;
};

// Labels each parameter in test output by its language instead of raw bytes.
void PrintTo(const MarkingCase& c, std::ostream* os) { *os << "language " << c.language; }

class MarkingTest : public LanguageWindowTest, public ::testing::WithParamInterface<MarkingCase> {};

TEST_P(MarkingTest, OpeningPutsTheMarkBehindTheCurrentFlag)
{
    open(GetParam().language);
    EXPECT_EQ(window->lbFundoIdioma()->y(), px(GetParam().topTwips));
    // The mark frames the flag: it lies behind it horizontally as well.
    const QLabel* flag =
        window->findChild<QLabel*>(QStringLiteral("Image%1").arg(GetParam().language));
    ASSERT_NE(flag, nullptr);
    // Checking that the flag's centre lies inside the mark also checks horizontal alignment
    // without pinning the mark's exact x.
    EXPECT_TRUE(window->lbFundoIdioma()->geometry().contains(flag->geometry().center()));
}

// English sits at 830, not at its button's 840.
INSTANTIATE_TEST_SUITE_P(Languages, MarkingTest,
                         ::testing::Values(MarkingCase{1, 360}, MarkingCase{2, 830},
                                           MarkingCase{3, 1320}));

TEST_F(LanguageWindowTest, AnyOtherLanguageValueLeavesTheMarkWhereItIs)
{
    // Opening in Spanish first puts the mark at a known place, so any move caused by a bad value
    // would show.
    open(3);
    const int before = window->lbFundoIdioma()->y();
    ASSERT_EQ(before, px(1320));
    // 0 and 4 lie just outside 1..3; 255 is the largest value the uint8_t field can hold.
    for (int outside : {0, 4, 255}) {
        fake.state().languageId = static_cast<std::uint8_t>(outside);
        // Called directly to rerun the marking with the out-of-range value.
        window->markCurrentLanguage();
        EXPECT_EQ(window->lbFundoIdioma()->y(), before) << "language value " << outside;
        // markingTop gives an empty optional for these values, so there is no position to move the
        // mark to.
        EXPECT_FALSE(LanguageWindow::markingTop(outside).has_value());
    }
}

// --- Captions ---------------------------------------------------------------------------

struct CaptionCase {
    int language;
    const char* title;
    const char* frame;
    // Expected captions of btIdioma(1) to btIdioma(3), in that order.
    const char* buttons[3];
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << "language " << c.language; }

class CaptionTest : public LanguageWindowTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionTest, TitleFrameAndButtonsComeInTheCurrentLanguage)
{
    const CaptionCase& c = GetParam();
    open(c.language);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(window->findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(),
              QString::fromUtf8(c.frame));
    // btIdioma counts from 1, hence buttons[i - 1].
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(window->btIdioma(i)->text(), QString::fromUtf8(c.buttons[i - 1])) << i;
    // Any box shown through the fake dialogs counts as a failed caption lookup.
    EXPECT_TRUE(fake.outside.dialogs.boxes.isEmpty()) << "a key was not found";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CaptionTest,
    ::testing::Values(
        CaptionCase{1, "Idioma", "Idiomas disponíveis:", {"PORTUGUÊS", "INGLÊS", "ESPANHOL"}},
        CaptionCase{2, "Language", "Available languages:", {"PORTUGUESE", "ENGLISH", "SPANISH"}},
        CaptionCase{3, "Idioma", "Idiomas Disponibles:", {"PORTUGUÉS", "INGLÉS", "ESPAÑOL"}}));

// --- Choosing a language ----------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    int from;
    int to;
    const char* newTitle;       // window title once relabelled
    const char* newPortuguese;  // btIdioma(1) once relabelled
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ChoiceTest : public LanguageWindowTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, AClickRunsEveryStepInOrder)
{
    const ChoiceCase& c = GetParam();
    // The setting format is a space, the number, a space, then CR LF; seeding the old language
    // lets the retranslate snapshot prove the file was untouched until then.
    const QByteArray oldFile = " " + QByteArray::number(c.from) + " \r\n";
    writeLanguageFile(oldFile);
    open(c.from);
    // Shown so the mouse click reaches a visible widget and the closing isVisible check means
    // something.
    window->show();

    QTest::mouseClick(window->btIdioma(c.to), Qt::LeftButton);

    // Nothing is closed first: the windows change language in place.
    ASSERT_EQ(host.names(),
              (QStringList{QStringLiteral("retranslate"), QStringLiteral("enableLinkTimer")}));
    // The language is set, this window relabelled and marked, then the other windows
    // relabel -- all before the file is touched.
    const HostCall* relabel = host.find(QStringLiteral("retranslate"));
    EXPECT_EQ(relabel->languageId, c.to);
    EXPECT_EQ(relabel->windowTitle, QString::fromUtf8(c.newTitle));
    EXPECT_EQ(relabel->portugueseCaption, QString::fromUtf8(c.newPortuguese));
    // The mark must already stand at the target language's top, converted from twips.
    EXPECT_EQ(relabel->markingTop, px(*LanguageWindow::markingTop(c.to)));
    EXPECT_EQ(relabel->languageFile, oldFile);
    // The file holds the choice before the link timer is enabled.
    const HostCall* timer = host.find(QStringLiteral("enableLinkTimer"));
    // Only by the second call has the file changed, so the write falls between retranslate and
    // enableLinkTimer.
    EXPECT_EQ(timer->languageFile, " " + QByteArray::number(c.to) + " \r\n");

    EXPECT_EQ(fake.state().languageId, c.to);
    EXPECT_TRUE(window->isVisible()) << "the window stays open after a choice";
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ChoiceTest,
    ::testing::Values(ChoiceCase{"PortugueseToEnglish", 1, 2, "Language", "PORTUGUESE"},
                      ChoiceCase{"EnglishToSpanish", 2, 3, "Idioma", "PORTUGUÉS"},
                      ChoiceCase{"SpanishToPortuguese", 3, 1, "Idioma", "PORTUGUÊS"},
                      // The language already in force still relabels, rewrites the file and
                      // re-enables the link timer.
                      ChoiceCase{"EnglishAgain", 2, 2, "Language", "PORTUGUESE"},
                      ChoiceCase{"PortugueseAgain", 1, 1, "Idioma", "PORTUGUÊS"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST_F(LanguageWindowTest, ClickingTheCurrentLanguageRewritesAMissingOrDamagedFile)
{
    // The first round starts with no file at all, since an empty QByteArray writes nothing; the
    // second starts with content that is not a language number.
    for (const QByteArray& before : {QByteArray(), QByteArray("garbage\r\n")}) {
        QFile::remove(fake.program.languageSetting.path());
        if (!before.isEmpty()) writeLanguageFile(before);
        open(3);
        // Called directly, not by a click, with the language already in force.
        window->chooseLanguage(3);
        EXPECT_EQ(host.names(),
                  (QStringList{QStringLiteral("retranslate"), QStringLiteral("enableLinkTimer")}));
        QFile file(fake.program.languageSetting.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(" 3 \r\n"));
        // Clearing the records and deleting this round's window lets the next round start afresh;
        // the QPointer then reads null, so TearDown has nothing left to delete.
        host.calls.clear();
        delete window.data();
    }
}

// --- The window itself ------------------------------------------------------------------

TEST_F(LanguageWindowTest, StandsCentredAboveTheMainWindowsMiddle)
{
    // At 15 twips per pixel the window is 303 x 144. Then x = (1920 - 303) / 2 = 808.5, rounded to
    // 809, and y = (1040 - 144) / 2 - 70 = 378.
    host.outerSize = QSize(1920, 1040);
    open(1);
    EXPECT_EQ(window->pos(), QPoint(809, 378));
    EXPECT_EQ(window->size(), QSize(px(4545), px(2160)));
}

TEST_F(LanguageWindowTest, IsATopLevelWindowWithAFixedBorderAndNoMinimiseOrMaximise)
{
    auto* mainWindow = new QWidget;
    fake.state().languageId = 1;
    // Even with a parent widget, the window must stay a window of its own.
    window = new LanguageWindow(fake.program, host, mainWindow);
    EXPECT_TRUE(window->isWindow());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes mean the border cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose))
        << "a closed window must load afresh the next time";
    // Deleting the parent destroys the child window, and the QPointer turning null proves it;
    // TearDown then skips it.
    delete mainWindow;
    EXPECT_TRUE(window.isNull());
}

}  // namespace
}  // namespace qv
