// Qt's own texts (standard buttons, the console's context menu) follow the
// program's language, at start-up and at every language change.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "dialogs/LanguageWindow.h"
#include "i18n/QtTranslations.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// Both strings use Qt's own contexts and source texts, so the result shows which Qt translation is
// installed, not the program's texts.
QString qtYes() { return QCoreApplication::translate("QPlatformTheme", "&Yes"); }
QString qtCopy() { return QCoreApplication::translate("QWidgetTextControl", "&Copy"); }

bool translationsInstalled()
{
    // Only Portuguese (1) and Spanish (3) need files; the last test shows English needs none.
    return QtTranslations::available(QtTranslations::localeFor(1)) &&
           QtTranslations::available(QtTranslations::localeFor(3));
}

TEST(QtTexts, FollowTheLanguage)
{
    if (!translationsInstalled()) GTEST_SKIP() << "Qt's translations are not installed";
    const struct {
        int language;
        const char* yes;
        const char* copy;
    } cases[] = {
        {1, "&Sim", "&Copiar"},
        {2, "&Yes", "&Copy"},
        {3, "&Sí", "&Copiar"},
        {1, "&Sim", "&Copiar"},  // and back
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(QtTranslations::follow(c.language)) << c.language;
        EXPECT_EQ(qtYes(), QString::fromUtf8(c.yes)) << c.language;
        EXPECT_EQ(qtCopy(), QString::fromUtf8(c.copy)) << c.language;
    }
    // Leaves English installed so later tests in the same process see Qt's untranslated texts.
    QtTranslations::follow(2);
}

TEST(QtTexts, TheProgramSwitchesThemAtStartUpAndOnALanguageChange)
{
    if (!translationsInstalled()) GTEST_SKIP() << "Qt's translations are not installed";
    FakeProgram p;
    p.allowStartup();
    QFile setting(p.program.languageSetting.path());
    ASSERT_TRUE(setting.open(QIODevice::WriteOnly));
    // Setting 1 gives Portuguese, so start-up on its own must install Qt's Portuguese texts.
    setting.write("1\r\n");
    setting.close();
    auto window = test::startProgram(p.program, p.session);
    ASSERT_TRUE(window);
    EXPECT_EQ(qtYes(), QStringLiteral("&Sim"));

    window->onToolbarButton(ToolbarButton::Language);
    LanguageWindow* language = window->languageWindow();
    ASSERT_NE(language, nullptr);
    // The switch takes effect with the program running, with no restart.
    language->chooseLanguage(3);
    EXPECT_EQ(qtYes(), QStringLiteral("&Sí"));
    language->chooseLanguage(2);
    EXPECT_EQ(qtYes(), QStringLiteral("&Yes"));
}

TEST(QtTexts, EnglishNeedsNoFileAndUnknownLanguagesStayEnglish)
{
    EXPECT_EQ(QtTranslations::localeFor(1).language(), QLocale::Portuguese);
    EXPECT_EQ(QtTranslations::localeFor(3).language(), QLocale::Spanish);
    // 0, 2 and 4 all map to the C locale, and follow succeeds for them with no file, leaving Qt's
    // English texts.
    for (const int other : {0, 2, 4}) {
        EXPECT_EQ(QtTranslations::localeFor(other), QLocale::c()) << other;
        EXPECT_TRUE(QtTranslations::follow(other));
        EXPECT_EQ(qtYes(), QStringLiteral("&Yes"));
    }
}

}  // namespace
}  // namespace qv::test
