#include "i18n/Catalogues.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// The program's languages plus the test-only pseudo-language "xx" (tests/i18n/quillon_xx.ts,
// compiled into this test only): a fourth language is one more line in the list.
QList<CatalogueLanguage> withPseudoLanguage()
{
    QList<CatalogueLanguage> languages = Catalogues::programLanguages();
    languages.append({4, QStringLiteral("xx"), QLocale::c()});
    return languages;
}

TEST(Catalogues, AFourthLanguageIsACatalogueAndALineInTheList)
{
    const Catalogues catalogues(withPseudoLanguage());
    FakeProgram p;
    const TextCatalog texts(p.state(), p.outside.dialogs, p.program.settings, catalogues);
    const MessageCatalog messages(p.state(), p.outside.dialogs, p.program.settings, {}, catalogues);
    const QString separator = TextCatalog::separatorLine();

    p.state().languageId = 4;
    EXPECT_EQ(texts.TextFor(QStringLiteral("Conectar")), QStringLiteral("[[Conectar]]"));
    EXPECT_EQ(texts.TextFor(QStringLiteral("BaseDados")),
              QStringLiteral("[[Base de Dados Quillon]] "));
    // The usage text's separator and site are filled in as in every language.
    EXPECT_EQ(
        texts.TextFor(QStringLiteral("InfoUsoConsole")),
        separator + QStringLiteral("\r\n[[COMO USAR: RAVELIN.EXAMPLE.TEST]]\r\n") + separator);
    // A text the new catalogue does not have yet shows in Portuguese.
    EXPECT_EQ(texts.TextFor(QStringLiteral("Porta COM")), QStringLiteral("Porta Serial:"));
    // Message boxes speak it too, with their caption and filled-in site.
    messages.ShowCatalogMessage(QStringLiteral("MSG_FALHA_SERVER"));
    ASSERT_EQ(p.outside.dialogs.boxes.size(), 1);
    EXPECT_EQ(p.outside.dialogs.boxes[0].text,
              QStringLiteral("[[Sem servidor: www.quillon.example.test]]"));
    EXPECT_EQ(p.outside.dialogs.boxes[0].title, QStringLiteral("[[Falha]]"));
    EXPECT_EQ(p.outside.dialogs.boxes[0].style, MessageKind::Information);
    messages.ShowCatalogMessage(QStringLiteral("SEM_PORTA"));
    ASSERT_EQ(p.outside.dialogs.boxes.size(), 2);
    EXPECT_EQ(p.outside.dialogs.boxes[1].title, QStringLiteral("Porta Serial Inválida"));

    // The other languages keep their texts; past the list there is none.
    p.state().languageId = 2;
    EXPECT_EQ(texts.TextFor(QStringLiteral("Conectar")), QStringLiteral("Connect"));
    p.state().languageId = 5;
    EXPECT_EQ(texts.TextFor(QStringLiteral("Conectar")), QString());
    // Without its line the program knows no language 4.
    p.state().languageId = 4;
    EXPECT_EQ(p.program.TextFor(QStringLiteral("Conectar")), QString());
    EXPECT_EQ(p.outside.dialogs.boxes.size(), 2);
}

// The span of a call's argument list that starts at `open` (just past the
// opening parenthesis), up to its closing one; with `firstOnly`, up to the
// first comma at its own level.
QString argumentsAt(const QString& source, qsizetype open, bool firstOnly)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open; i < source.size(); ++i) {
        const QChar c = source[i];
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth-- == 0) return source.mid(open, i - open);
        } else if (c == QLatin1Char(',') && depth == 0 && firstOnly) {
            return source.mid(open, i - open);
        }
    }
    return source.mid(open);
}

// The string literals in the key argument of every TextFor and ShowCatalogMessage
// call in the program's sources (both keys of a `cond ? "A" : "B"` argument).
QSet<QString> keysUsedIn(const QString& folder, const QString& call)
{
    QSet<QString> keys;
    const QRegularExpression callAt(QStringLiteral("\\b%1\\(").arg(call));
    const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    const bool firstOnly = call == QLatin1String("ShowCatalogMessage");
    QDirIterator files(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString source = QString::fromUtf8(file.readAll());
        auto calls = callAt.globalMatch(source);
        while (calls.hasNext()) {
            const QString arguments = argumentsAt(source, calls.next().capturedEnd(), firstOnly);
            auto literals = literal.globalMatch(arguments);
            while (literals.hasNext()) keys.insert(literals.next().captured(1));
        }
    }
    return keys;
}

// Every key the code uses, and every id the catalogues' key lists hold, has a text
// in each of the program's languages.
TEST(Catalogues, EveryKeyUsedInTheCodeHasATextInEveryLanguage)
{
    const QString sources = QStringLiteral(QV_SOURCE_DIR "/src");
    const QSet<QString> textKeys = keysUsedIn(sources, QStringLiteral("TextFor"));
    const QSet<QString> messageKeys = keysUsedIn(sources, QStringLiteral("ShowCatalogMessage"));
    // The scan itself works: it sees a plain call and both keys of a chosen one.
    for (const char* key : {"Porta COM", "Conectar", "Desconectar"})
        EXPECT_TRUE(textKeys.contains(QString::fromUtf8(key))) << key;
    EXPECT_TRUE(messageKeys.contains(QStringLiteral("SEM_PORTA")));
    EXPECT_TRUE(messageKeys.contains(QStringLiteral("MSG_PORTA_EM_USO")));

    const QStringList knownTexts = TextCatalog::keys();
    const QStringList knownMessages = MessageCatalog::keys();
    for (const QString& key : textKeys)
        EXPECT_TRUE(knownTexts.contains(key))
            << "TextFor key not in the catalogue: " << key.toStdString();
    for (const QString& key : messageKeys)
        EXPECT_TRUE(knownMessages.contains(key))
            << "message key not in the catalogue: " << key.toStdString();

    const Catalogues& catalogues = Catalogues::program();
    for (const CatalogueLanguage& language : catalogues.languages()) {
        for (const QString& key : knownTexts + knownMessages) {
            EXPECT_FALSE(catalogues.text(language.id, key.toUtf8().constData()).isEmpty())
                << "no text for " << key.toStdString() << " in quillon_"
                << language.code.toStdString() << ".ts";
        }
    }
}

}  // namespace
}  // namespace qv::test
