/*
 * Checks that InterfaceLanguage keeps the AppState language id, emits changed only when the id
 * really changes, and installs translators so that qtTrId lookups and Qt's own strings follow that
 * id. LanguageChange events arrive posted, so a widget subclass counts them after each check
 * flushes the event queue. A second test shows that the translators leave with the
 * InterfaceLanguage that installed them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QWidget>

#include "i18n/InterfaceLanguage.h"
#include "i18n/QtTranslations.h"
#include "system/AppState.h"

namespace qv::test {
namespace {

// Counts the LanguageChange events a widget gets.
class LanguageChanges : public QWidget {
public:
    int count = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) ++count;
        QWidget::changeEvent(event);
    }
};

// Zeroes the count and then delivers the events already posted, so the result counts only the
// LanguageChange events queued since the last call.
int languageChangesAfterEvents(LanguageChanges& widget)
{
    widget.count = 0;
    QCoreApplication::sendPostedEvents();
    return widget.count;
}

TEST(InterfaceLanguage, SetStoresSignalsAndInstallsTheTranslators)
{
    AppState state;
    state.languageId = 1;
    InterfaceLanguage language(state);
    QSignalSpy changed(&language, &InterfaceLanguage::changed);
    LanguageChanges widget;
    language.apply();
    EXPECT_GE(languageChangesAfterEvents(widget), 1);
    EXPECT_EQ(changed.count(), 0);  // applying the held language is no change
    EXPECT_EQ(qtTrId("Porta COM"), QStringLiteral("Porta Serial:"));

    const struct {
        int id;
        const char* conectar;  // through the application's translators, by key
    } cases[] = {{3, "Conectar"}, {2, "Connect"}, {1, "Conectar"}};
    for (const auto& c : cases) {
        language.set(c.id);
        EXPECT_EQ(language.id(), c.id);
        EXPECT_EQ(state.languageId, c.id);
        // The ids run 3, 2, 1 from a start at 1, so each set is a real change. takeFirst empties
        // the spy, so every pass counts from zero.
        ASSERT_EQ(changed.count(), 1) << c.id;
        EXPECT_EQ(changed.takeFirst().at(0).toInt(), c.id);
        EXPECT_EQ(qtTrId("Conectar"), QString::fromUtf8(c.conectar)) << c.id;
        EXPECT_EQ(qtTrId("Porta COM"), c.id == 2   ? QStringLiteral("Serial Port:")
                                       : c.id == 3 ? QStringLiteral("Puerto Serial:")
                                                   : QStringLiteral("Porta Serial:"));
        EXPECT_GE(languageChangesAfterEvents(widget), 1) << c.id;
    }
    language.set(1);  // the same language again: widgets relabel, nothing changed
    EXPECT_EQ(changed.count(), 0);

    // Outside the list: no catalogue in the application (qtTrId gives the key back)
    // and Qt in English.
    language.set(0);
    // Id 0 lies outside the list but still differs from the 1 held before, so it counts as one
    // change.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(qtTrId("Conectar"), QStringLiteral("Conectar"));
    EXPECT_EQ(qtTrId("Porta COM"), QStringLiteral("Porta COM"));
    EXPECT_EQ(QtTranslations::localeFor(0), QLocale::c());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

TEST(InterfaceLanguage, GoneWithItsCatalogue)
{
    AppState state;
    state.languageId = 3;
    {
        InterfaceLanguage language(state);
        language.apply();
        EXPECT_EQ(qtTrId("Porta COM"), QStringLiteral("Puerto Serial:"));
    }
    // The translator went with the InterfaceLanguage at the end of the block above, so the key
    // comes back untranslated.
    EXPECT_EQ(qtTrId("Porta COM"), QStringLiteral("Porta COM"));
    QtTranslations::follow(2);
}

}  // namespace
}  // namespace qv::test
