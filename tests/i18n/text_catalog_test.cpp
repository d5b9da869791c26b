/*
 * Exercises TextFor, which returns the interface text for a key in the language that languageId
 * selects: 1 Portuguese, 2 English, 3 Spanish. A known key with any other languageId yields an
 * empty string and no dialog. An unknown key yields "NÃO LOCALIZADO" and shows a plain box naming
 * the key, whatever the language. The text helper sets the language on the program's state before
 * each lookup, and the tests check both the returned strings and the boxes the fake platform
 * records. The long console usage text is checked for its layout and for the analysis site taken
 * from the test settings.
 */
#include <gtest/gtest.h>

#include "support/FakePlatform.h"

namespace qv::test {
namespace {

// Leaves languageId set on p after it returns. Any later lookup made without this helper uses the
// language of the last call.
QString text(FakeProgram& p, int language, const QString& key)
{
    p.state().languageId = static_cast<std::uint8_t>(language);
    return p.program.TextFor(key);
}

// A key and its expected text in Portuguese, English and Spanish. Each text is compared whole, so
// leading and trailing spaces count.
struct TextCase {
    const char* key;
    const char* portuguese;
    const char* english;
    const char* spanish;
};

// A sample across the catalogue, including the texts whose spaces and accents matter.
const TextCase kSample[] = {
    {"Porta COM", "Porta Serial:", "Serial Port:", "Puerto Serial:"},
    {"Idiomas disponiveis", "Idiomas disponíveis", "Available languages", "Idiomas Disponibles"},
    {"BaseDados", "Base de Dados Quillon ", "Quillon Database ", "Base de datos Quillon "},
    {"AguardandoDevice", "  AGUARDANDO O DISPOSITIVO...", "  WAITING FOR DEVICE...",
     "  ESPERANDO POR EL DISPOSITIVO..."},
    {"Iniciar", "Iniciar", "Start", "Comienzo"},
    {"Parar", "Parar", "Stop", "Finalizar"},
    {"Manutenção", "Manutenção", "Maintenance", "Refacción"},
    {"Carregando", "Carregando sistema...", "Loading system...", "Sistema de carga..."},
    {"ESPANHOL", "ESPANHOL", "SPANISH", "ESPAÑOL"},
    {"AnalisarOnline", "Analisar Online", "Analyze Online", "Analizar en línea"},
    {"ArquivoSalvo", "Arquivo salvo com sucesso no desktop", "File successfully saved to desktop",
     "Archivo guardado con éxito en el desktop"},
    {"Atualização disponivel", "Nova atualização disponível. Deseja atualizar agora?",
     "New update available. Do you want to update now?",
     "Nueva actualización disponible. Quieres actualizar ahora?"},
    {"MSG_UPDATE_OBRIGATORIA",
     "Atualização obrigatória para continuar\r\n  utilizando o aplicativo",
     "Mandatory update to continue using the application",
     "Actualización obligatoria para seguir usando la aplicación"},
    {"InfoUsoVideo", "Vídeo demonstrativo no Youtube! Clique Aqui",
     "Demo video on Youtube! Click Here", "Vídeo de demostración en Youtube! Haga Clic Aquí"},
};

// One program serves every lookup, with only the language switched between calls.
TEST(TextCatalog, SampleTextsInEveryLanguage)
{
    FakeProgram p;
    for (const TextCase& c : kSample) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(text(p, 1, key), QString::fromUtf8(c.portuguese)) << c.key;
        EXPECT_EQ(text(p, 2, key), QString::fromUtf8(c.english)) << c.key;
        EXPECT_EQ(text(p, 3, key), QString::fromUtf8(c.spanish)) << c.key;
    }
    // Known keys in languages 1 to 3 raise no box.
    EXPECT_TRUE(p.outside.dialogs.boxes.isEmpty());
}

// The list must hold every catalogue key. Its length is compared with keyCount, so a key added to
// the catalogue but not listed here makes the counts differ.
TEST(TextCatalog, EveryKeyIsKnownAndTranslated)
{
    const char* keys[] = {"Porta COM",
                          "Tensões",
                          "Porta COM de comunicação com o dispositivo",
                          "Conectado",
                          "AnalisarOnline",
                          "VersaoBeta",
                          "BaseDados",
                          "Conectar",
                          "Conectando",
                          "Sobre",
                          "Versão",
                          "Desenvolvido por",
                          "Soft_Reg",
                          "Autorais",
                          "Informações adicionais",
                          "MANUTENCAO_SERVER",
                          "MSG_UPDATE_OBRIGATORIA",
                          "Atualização disponivel",
                          "Manutenção",
                          "MSG_UPDATE_OBRIGATORIA_TITULO",
                          "Atualização",
                          "Modelo",
                          "CONTRIBUIR",
                          "Selecione",
                          "SelecioneModelo",
                          "Limpar",
                          "Encontrado",
                          "Salvar",
                          "Iniciar",
                          "Parar",
                          "ArquivoSalvo",
                          "PossiveisFalhas",
                          "Desconectar",
                          "Desconectado",
                          "Desconectando",
                          "Idiomas disponiveis",
                          "Processando",
                          "Carregando",
                          "Idioma",
                          "INGLÊS",
                          "ESPANHOL",
                          "PORTUGUÊS",
                          "InfoUsoConsole",
                          "AguardandoDevice",
                          "InfoUsoVideo",
                          "FalhaSalvar",
                          "FalhaDiario",
                          "Reconectado",
                          "Capturas",
                          "CapturasRecentes",
                          "Início",
                          "Porta",
                          "Tamanho",
                          "Salvo",
                          "Abrir",
                          "Sim",
                          "Não",
                          "DesconecteAntes",
                          "CapturaInterrompida",
                          "CapturaIlegivel",
                          "AbrindoCaptura",
                          "Cancelar",
                          "CapturaMostrada",
                          "CapturaAoVivo",
                          "CapturaParcial",
                          "CapturasNaoSalvas",
                          "Apagar",
                          "ApagarCaptura",
                          "NaoSalva",
                          "CopiarRelatorio",
                          "Falhas",
                          "BaseAtualizada",
                          "BaseRecusada",
                          "RegraDesligada",
                          "CopiaGrande",
                          "NovasLinhas",
                          "Localizar",
                          "LocalizarProximo",
                          "LocalizarAnterior",
                          "LocalizarContagem",
                          "LocalizarNenhum",
                          "LocalizarBuscando",
                          "LocalizarMaiusculas",
                          "LocalizarFechar",
                          "AcessZoomMais",
                          "AcessZoomMenos",
                          "AcessConsole",
                          "AcessSiteProduto",
                          "AcessVideos",
                          "AcessAtualizarPortas"};
    // Only the count is compared here. A listed name that the catalogue does not know would still
    // return non-empty text, so the box check at the end is what catches it.
    EXPECT_EQ(std::size(keys), static_cast<std::size_t>(TextCatalog::keyCount()));
    FakeProgram p;
    for (const char* key : keys) {
        for (int language : {1, 2, 3})
            EXPECT_FALSE(text(p, language, QString::fromUtf8(key)).isEmpty()) << key;
    }
    EXPECT_TRUE(p.outside.dialogs.boxes.isEmpty());
}

// For 0, 4 and 255, the top of the uint8_t range, known keys short or long all give an empty
// string and raise no box.
TEST(TextCatalog, LanguageOutsideOneToThreeGivesEmptyText)
{
    FakeProgram p;
    for (int language : {0, 4, 255}) {
        EXPECT_EQ(text(p, language, QStringLiteral("Conectar")), QString());
        EXPECT_EQ(text(p, language, QStringLiteral("InfoUsoConsole")), QString());
    }
    EXPECT_TRUE(p.outside.dialogs.boxes.isEmpty());
}

// Keys match exactly. All of these miss: the accented spelling of the known key "Idiomas
// disponiveis", a lowercase variant, the empty key, a trailing space, and SEM_PORTA, which only
// the message catalogue knows. Language 0 is included, so an unknown key is reported even where a
// known key would give empty text.
TEST(TextCatalog, UnknownKeysShowTheBoxAndGiveNotFound)
{
    const char* unknown[] = {"Idiomas disponíveis", "idioma", "", "Conectar ", "SEM_PORTA"};
    for (int language : {1, 2, 0}) {
        for (const char* key : unknown) {
            FakeProgram p;
            // The returned text is the bare marker, while the box puts the key and a space in
            // front of it. Both are in upper case, unlike the message catalogue's "Não
            // Localizado".
            EXPECT_EQ(text(p, language, QString::fromUtf8(key)), QStringLiteral("NÃO LOCALIZADO"));
            ASSERT_EQ(p.outside.dialogs.boxes.size(), 1);
            const ShownBox& box = p.outside.dialogs.boxes.first();
            EXPECT_EQ(box.text, QString::fromUtf8(key) + QStringLiteral(" NÃO LOCALIZADO"));
            EXPECT_EQ(box.style, MessageKind::Plain);
            EXPECT_EQ(box.title, programTitle());
        }
    }
}

// Only the Portuguese text breaks its line, with a single \r\n; the English and Spanish texts
// contain no \n at all.
TEST(TextCatalog, UpdateNoticeHasOneLineBreakOnlyInPortuguese)
{
    FakeProgram p;
    EXPECT_EQ(text(p, 1, QStringLiteral("MSG_UPDATE_OBRIGATORIA")).count(QStringLiteral("\r\n")),
              1);
    EXPECT_EQ(text(p, 2, QStringLiteral("MSG_UPDATE_OBRIGATORIA")).count(QLatin1Char('\n')), 0);
    EXPECT_EQ(text(p, 3, QStringLiteral("MSG_UPDATE_OBRIGATORIA")).count(QLatin1Char('\n')), 0);
}

TEST(TextCatalog, UsageTextStructureInEveryLanguage)
{
    FakeProgram p;
    // Two spaces then 162 dashes make 164 characters: the rule that opens and closes the usage
    // text.
    const QString separator = QStringLiteral("  ") + QString(162, QLatin1Char('-'));
    ASSERT_EQ(separator.size(), 164);
    const QString site = FakePlatform::testSettings().analysisSite.toUpper();
    for (int language : {1, 2, 3}) {
        const QString usage = text(p, language, QStringLiteral("InfoUsoConsole"));
        // The text opens with the rule on its own line and ends with it, with no break after.
        EXPECT_TRUE(usage.startsWith(separator + QStringLiteral("\r\n"))) << language;
        EXPECT_TRUE(usage.endsWith(QStringLiteral("\r\n") + separator)) << language;
        // Counts of 21 for \r\n, for \n and for \r together show that every \r is followed by \n,
        // with no bare \n or \r anywhere.
        EXPECT_EQ(usage.count(QStringLiteral("\r\n")), 21) << language;
        EXPECT_EQ(usage.count(QLatin1Char('\n')), 21) << language;
        EXPECT_EQ(usage.count(QLatin1Char('\r')), 21) << language;
        // The site, upper-cased, appears twice in each language.
        EXPECT_EQ(usage.count(site), 2) << language;
        // Two blank lines before the remarks heading, one between the other parts.
        EXPECT_EQ(usage.count(QStringLiteral("\r\n\r\n\r\n")), 1) << language;
        // 21 breaks make 22 lines. The first and last are the rules, so the loop below skips them.
        const QStringList lines = usage.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 22);
        // Each non-empty inner line is indented by two spaces. The one exception is the Spanish
        // line at index 19, which starts with a single space and an opening parenthesis.
        for (int i = 1; i < lines.size() - 1; ++i) {
            if (lines[i].isEmpty()) continue;
            const bool spanishLastRemark = language == 3 && i == 19;
            EXPECT_TRUE(lines[i].startsWith(spanishLastRemark ? QStringLiteral(" (")
                                                              : QStringLiteral("  ")))
                << language << ":" << i << " " << lines[i].toStdString();
        }
        // Same key, same language, same text: the console finds it again by search.
        EXPECT_EQ(usage, text(p, language, QStringLiteral("InfoUsoConsole")));
    }
}

// The site from the test settings, upper-cased, is inserted at its marked places: English step 5,
// inside the Portuguese parentheses, and the Spanish remark that follows a line break and a single
// space.
TEST(TextCatalog, UsageTextNamesTheSiteWhereMarked)
{
    FakeProgram p;
    const QString site = FakePlatform::testSettings().analysisSite.toUpper();
    EXPECT_TRUE(
        text(p, 2, QStringLiteral("InfoUsoConsole"))
            .contains(QStringLiteral("  5. AFTER READING, CLICK ON 'SAVE .TXT FILE', GO TO ") +
                      site +
                      QStringLiteral(" WEBSITE AND SEND THE SAVED FILE FOR QUILLON PANIC "
                                     "ANALYSIS\r\n")));
    EXPECT_TRUE(text(p, 1, QStringLiteral("InfoUsoConsole"))
                    .contains(QStringLiteral("ENVIAR OS DADOS PARA O SITE ") + site +
                              QStringLiteral(")\r\n")));
    EXPECT_TRUE(text(p, 3, QStringLiteral("InfoUsoConsole"))
                    .contains(QStringLiteral("\r\n (*P13*P12*P14 NO SON COMPATIBLES")));
}

}  // namespace
}  // namespace qv::test
