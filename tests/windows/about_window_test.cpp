/*
 * Tests the About window: its texts in each language, the serial library's state line with its ok
 * and no marks, the links its pictures open, and its size, placement and lifetime. The fixture
 * builds the window from the fake program with a callback that records each opened link, a
 * main-window size, and scripted component files, so the component check sees only the candidates
 * a test inserts. Parametrized suites supply language cases, pairs of file states and
 * picture-to-link cases, and each test finds the window's controls by object name.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QTest>

#include "main/Twips.h"
#include "support/FakePlatform.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/ComponentCheck.h"

namespace qv {
namespace {

// The component's file system, scripted: which candidates exist and what they say.
class ScriptedFiles : public ComponentFiles {
public:
    // Candidates keep their order, so the first path is always tried before the second.
    QStringList candidates() const override { return paths; }
    bool exists(const QString& path) const override { return present.contains(path); }
    ComponentFacts facts(const QString& path) const override
    {
        // Every facts read is logged (hence the mutable list) and lets tests count how far the
        // search went; a path with no entry yields default facts.
        examined << path;
        return present.value(path);
    }

    QStringList paths{QStringLiteral("/sys64/serial.lib"), QStringLiteral("/sys/serial.lib")};
    QMap<QString, ComponentFacts> present;
    mutable QStringList examined;
};

enum class File { Missing, UpToDate, Outdated, Unreadable };

// Facts that mean the same under both rules: a date mentioning 2022 with a far newer
// version, or a two-digit-year date with an old version.
ComponentFacts factsFor(File file)
{
    ComponentFacts facts;
    // Only Unreadable marks its facts unreadable; Missing files are never inserted at all.
    facts.readable = file != File::Unreadable;
    if (file == File::UpToDate) {
        // Under the date rule this text mentions 2022, and under the version rule 99.0.0 is above
        // any reference, so it is up to date both ways.
        facts.dateText = QStringLiteral("05/12/2022 10:31");
        facts.version = QStringLiteral("99.0.0");
    } else if (file == File::Outdated) {
        facts.dateText = QStringLiteral("05/12/22 10:31");
        facts.version = QStringLiteral("1.0.0");
    }
    return facts;
}

class AboutWindowTest : public ::testing::Test {
protected:
    AboutWindow* open(const QString& title = QStringLiteral("ravelin.quillon-varda.com"))
    {
        // The window has no parent, and opened links go into `opened` instead of a shell, in click
        // order.
        window = new AboutWindow(
            fake.program, title, [this](const QString& link) { opened << link; }, QSize(1324, 700),
            nullptr, &files);
        return window;
    }
    // The QPointer is null once the window has been deleted, and deleting null does nothing.
    void TearDown() override { delete window.data(); }

    template <typename T = QLabel>
    T* child(const char* name) const
    {
        T* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    test::FakeProgram fake;
    ScriptedFiles files;
    QStringList opened;
    QPointer<AboutWindow> window;
};

// --- Texts ------------------------------------------------------------------------------

struct TextCase {
    int language;
    const char* version;
    const char* versionLine;
    const char* developedBy;
    const char* frameCaption;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << "language " << c.language << ", version " << c.version;
}

class TextTest : public AboutWindowTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextTest, LoadWritesTheTextsInTheCurrentLanguage)
{
    const TextCase& c = GetParam();
    // Language and version are set before open because the texts are checked right after
    // construction.
    fake.state().languageId = static_cast<std::uint8_t>(c.language);
    fake.state().appVersion = QString::fromUtf8(c.version);
    open();
    EXPECT_EQ(child("lbVersao")->text(), QString::fromUtf8(c.versionLine));
    EXPECT_EQ(child("lbDes")->text(), QString::fromUtf8(c.developedBy));
    EXPECT_EQ(child<QGroupBox>("FrameAdd")->title(), QString::fromUtf8(c.frameCaption));
    // Trademark notice, CR LF, rights notice.
    const QString disclaimer = child("lblDisclaimer")->text();
    // The split is at the first CR LF; ASSERT_GT 0 rejects both no separator (-1) and an empty
    // trademark part (0).
    const qsizetype split = disclaimer.indexOf(QStringLiteral("\r\n"));
    ASSERT_GT(split, 0) << qPrintable(disclaimer);
    EXPECT_EQ(disclaimer.left(split), fake.program.TextFor(QStringLiteral("Soft_Reg")));
    EXPECT_EQ(disclaimer.mid(split + 2), fake.program.TextFor(QStringLiteral("Autorais")));
    // The failure message shows that a text key not found ends in a message box, so none may
    // appear.
    EXPECT_TRUE(fake.outside.dialogs.boxes.isEmpty()) << "a key was not found";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TextTest,
    ::testing::Values(
        TextCase{1, "2.0", "Versão 2.0 BETA", "Desenvolvido por", "Informações adicionais:"},
        TextCase{2, "2.0", "Version 2.0 BETA", "Developed by", "Additional information:"},
        TextCase{3, "2.0", "Versión 2.0 BETA", "Desarrollado por", "Informaciones adicionales:"},
        TextCase{2, "2.1.7", "Version 2.1.7 BETA", "Developed by", "Additional information:"}));

TEST_F(AboutWindowTest, TitleIsWhatTheCallerPasses)
{
    for (const QString& title : {QStringLiteral("ravelin.quillon-varda.com"), QString()}) {
        open(title);
        EXPECT_EQ(window->windowTitle(), title);
        // Deleted on each pass, so the empty title is checked on a freshly built window and
        // TearDown finds the QPointer null.
        delete window.data();
    }
}

// --- Component check --------------------------------------------------------------------

struct ComponentCase {
    const char* name;
    File first;
    File second;
    const char* text;
    bool okVisible;
    bool noVisible;
    int examined;  // how many candidates had their facts read
};

void PrintTo(const ComponentCase& c, std::ostream* os) { *os << c.name; }

class ComponentTest : public AboutWindowTest,
                      public ::testing::WithParamInterface<ComponentCase> {};

TEST_P(ComponentTest, ShowsTheStateOfTheFirstCandidateFound)
{
    const ComponentCase& c = GetParam();
    // A Missing file gets no entry, so exists is false for its path.
    if (c.first != File::Missing) files.present.insert(files.paths[0], factsFor(c.first));
    if (c.second != File::Missing) files.present.insert(files.paths[1], factsFor(c.second));
    open();
    EXPECT_EQ(child("lbOCX")->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(!child("ok")->isHidden(), c.okVisible);
    EXPECT_EQ(!child("no")->isHidden(), c.noVisible);
    // One read means the search stopped at the first candidate that exists; zero means none
    // existed.
    ASSERT_EQ(files.examined.size(), c.examined);
    if (c.examined == 1) {
        // The one read must be the first path if it was present, otherwise the second.
        EXPECT_EQ(files.examined.first(),
                  c.first != File::Missing ? files.paths[0] : files.paths[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ComponentTest,
    ::testing::Values(
        ComponentCase{"FirstUpToDate", File::UpToDate, File::Missing, "DLL Atualizada - Updated",
                      true, false, 1},
        ComponentCase{"FirstOutdated", File::Outdated, File::Missing,
                      "DLL Desatualizada - Outdated", false, true, 1},
        ComponentCase{"SecondUpToDate", File::Missing, File::UpToDate, "DLL Atualizada - Updated",
                      true, false, 1},
        ComponentCase{"SecondOutdated", File::Missing, File::Outdated,
                      "DLL Desatualizada - Uutdated", false, true, 1},
        ComponentCase{"NeitherFound", File::Missing, File::Missing, "", true, true, 0},
        // Present in both folders: only the first one counts.
        ComponentCase{"BothFirstOutdated", File::Outdated, File::UpToDate,
                      "DLL Desatualizada - Outdated", false, true, 1},
        ComponentCase{"BothFirstUpToDate", File::UpToDate, File::Outdated,
                      "DLL Atualizada - Updated", true, false, 1},
        // Facts that cannot be read leave the state as it was: empty, both marks.
        ComponentCase{"FirstUnreadable", File::Unreadable, File::UpToDate, "", true, true, 1}),
    [](const ::testing::TestParamInfo<ComponentCase>& info) { return info.param.name; });

TEST_F(AboutWindowTest, ShowsTheRealSerialLibrarysStateWhenNoFilesAreScripted)
{
    // No files are passed, so the window checks the system's own library, and no link callback is
    // given.
    window = new AboutWindow(fake.program, QString(), {}, QSize(1324, 700));
    // The library this test runs with is the one it was built against, or newer.
    EXPECT_EQ(child("lbOCX")->text(), QString::fromUtf8(kComponentUpToDate));
    EXPECT_TRUE(child("no")->isHidden());
    EXPECT_FALSE(child("ok")->isHidden());
}

// --- Links ------------------------------------------------------------------------------

struct LinkCase {
    const char* control;
    int link;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.control << " -> link " << c.link; }

class LinkTest : public AboutWindowTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, AClickOpensItsLinkListEntry)
{
    for (int n = 1; n <= AppState::kLinkCount; ++n)
        fake.state().links[n] = QStringLiteral("https://pages.example/%1").arg(n);
    // Shown, so that the mouse clicks reach the label.
    open()->show();
    QTest::mouseClick(child(GetParam().control), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{fake.state().link(GetParam().link)});

    // The entry is read at click time, and an empty one is passed on as it is.
    fake.state().links[GetParam().link].clear();
    QTest::mouseClick(child(GetParam().control), Qt::LeftButton);
    // The second click passes the emptied entry on as an empty string and shows no message box.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://pages.example/%1").arg(GetParam().link),
                                   QString()}));
    EXPECT_TRUE(fake.outside.dialogs.boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Pictures, LinkTest,
                         ::testing::Values(LinkCase{"Image2", 2}, LinkCase{"Image3", 2},
                                           LinkCase{"LYou", 12}, LinkCase{"linkIns", 11}));

TEST_F(AboutWindowTest, APressReleasedOutsideThePictureOpensNothing)
{
    fake.state().links[2] = QStringLiteral("https://pages.example/2");
    open()->show();
    QLabel* logo = child("Image2");
    // Pressed at the centre and released 5 px past the bottom-right corner: a click counts only
    // when released over the picture.
    QTest::mousePress(logo, Qt::LeftButton, {}, logo->rect().center());
    QTest::mouseRelease(logo, Qt::LeftButton, {}, logo->rect().bottomRight() + QPoint(5, 5));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AboutWindowTest, TheSocialLinkAreaCoversItsPicturesAndCarriesItsTooltip)
{
    open();
    QLabel* linkIns = child("linkIns");
    EXPECT_EQ(linkIns->toolTip(), QStringLiteral("Abrir / Open Instagram"));
    EXPECT_TRUE(linkIns->text().isEmpty());
    for (const char* under : {"Image4", "Image11", "Label9"}) {
        EXPECT_TRUE(linkIns->geometry().contains(child(under)->geometry())) << under;
        // Laid over them, so it gets the click.
        EXPECT_EQ(window->childAt(child(under)->geometry().center()), linkIns) << under;
    }
}

// --- The window itself ------------------------------------------------------------------

struct GeometryCase {
    const char* control;
    QRect twips;
};

TEST_F(AboutWindowTest, ControlsSitWhereDesigned)
{
    open();
    // px converts twips to pixels; the window is designed at 5715 by 5205 twips.
    EXPECT_EQ(window->size(), QSize(px(5715), px(5205)));
    const GeometryCase designed[] = {
        {"Image2", {4020, 285, 1500, 1500}},
        {"Image3", {0, 2040, 5745, 885}},
        {"LYou", {4200, 3000, 1350, 300}},
        {"linkIns", {240, 3000, 3495, 375}},
    };
    for (const GeometryCase& c : designed)
        EXPECT_EQ(child(c.control)->geometry(), QRect(px(c.twips.x()), px(c.twips.y()),
                                                      px(c.twips.width()), px(c.twips.height())))
            << c.control;
    for (const char* inFrame : {"lblDisclaimer", "lbOCX", "ok", "no"})
        EXPECT_EQ(child(inFrame)->parent(), child<QGroupBox>("FrameAdd")) << inFrame;
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(AboutWindowTest, StandsCentredAndRaisedAgainstTheMainWindowsOuterSize)
{
    open();
    // 1324/2 - 381/2 = 471.5; 700/2 - 1550 twips - 347/2 = 73.2
    EXPECT_EQ(window->pos(), QPoint(472, 73));
}

TEST_F(AboutWindowTest, IsASeparateWindowThatLoadsAfreshAfterClosing)
{
    auto* mainWindow = new QWidget;
    window = new AboutWindow(fake.program, QString(), {}, QSize(800, 600), mainWindow, &files);
    // A window of its own although it has a parent.
    EXPECT_TRUE(window->isWindow());
    window->present();
    EXPECT_TRUE(window->isVisible());
    window->close();
    // Running the deferred deletions lets the check see that closing deleted the window, so a
    // later open has to build and load a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    delete mainWindow;
}

}  // namespace
}  // namespace qv
