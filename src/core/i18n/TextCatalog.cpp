/*
 * Answers label and caption texts by key in the language AppState currently names. TextFor()
 * checks the key against a set built once from the fixed key list. It then reads the key as an id
 * in the current language's catalogue, falls back to the first listed language when that catalogue
 * lacks it, and fills the usage text's two placeholders. The key list is also what lupdate scans
 * and what keys() and keyCount() report, so a new text needs a line there and a text under the
 * same id in the catalogues.
 */
#include "i18n/TextCatalog.h"

#include <QByteArray>
#include <QSet>

#include "i18n/Catalogues.h"
#include "system/AppState.h"
#include "system/Dialogs.h"
#include "system/Settings.h"

namespace qv {

namespace {

// The one key whose text carries placeholders: %1 takes the separator line and %2 the upper-cased
// analysis site.
const char kUsageKey[] = "InfoUsoConsole";

// The keys, in catalogue order. Their texts live in translations/quillon_<code>.ts
// under the key as id; QT_TRID_NOOP lets lupdate find them here.
const char* const kKeys[] = {
    QT_TRID_NOOP("Porta COM"),
    QT_TRID_NOOP("Tensões"),
    QT_TRID_NOOP("Porta COM de comunicação com o dispositivo"),
    QT_TRID_NOOP("Conectado"),
    QT_TRID_NOOP("AnalisarOnline"),
    QT_TRID_NOOP("VersaoBeta"),
    QT_TRID_NOOP("BaseDados"),
    QT_TRID_NOOP("Conectar"),
    QT_TRID_NOOP("Conectando"),
    QT_TRID_NOOP("Sobre"),
    QT_TRID_NOOP("Versão"),
    QT_TRID_NOOP("Desenvolvido por"),
    QT_TRID_NOOP("Soft_Reg"),
    QT_TRID_NOOP("Autorais"),
    QT_TRID_NOOP("Informações adicionais"),
    QT_TRID_NOOP("MANUTENCAO_SERVER"),
    QT_TRID_NOOP("MSG_UPDATE_OBRIGATORIA"),
    QT_TRID_NOOP("Atualização disponivel"),
    QT_TRID_NOOP("Manutenção"),
    QT_TRID_NOOP("MSG_UPDATE_OBRIGATORIA_TITULO"),
    QT_TRID_NOOP("Atualização"),
    QT_TRID_NOOP("Modelo"),
    QT_TRID_NOOP("CONTRIBUIR"),
    QT_TRID_NOOP("Selecione"),
    QT_TRID_NOOP("SelecioneModelo"),
    QT_TRID_NOOP("Limpar"),
    QT_TRID_NOOP("Encontrado"),
    QT_TRID_NOOP("Salvar"),
    QT_TRID_NOOP("Iniciar"),
    QT_TRID_NOOP("Parar"),
    QT_TRID_NOOP("ArquivoSalvo"),
    QT_TRID_NOOP("PossiveisFalhas"),
    QT_TRID_NOOP("Desconectar"),
    QT_TRID_NOOP("Desconectado"),
    QT_TRID_NOOP("Desconectando"),
    QT_TRID_NOOP("Idiomas disponiveis"),
    QT_TRID_NOOP("Processando"),
    QT_TRID_NOOP("Carregando"),
    QT_TRID_NOOP("Idioma"),
    QT_TRID_NOOP("INGLÊS"),
    QT_TRID_NOOP("ESPANHOL"),
    QT_TRID_NOOP("PORTUGUÊS"),
    QT_TRID_NOOP("InfoUsoConsole"),
    QT_TRID_NOOP("AguardandoDevice"),
    QT_TRID_NOOP("InfoUsoVideo"),
    QT_TRID_NOOP("FalhaSalvar"),
    QT_TRID_NOOP("FalhaDiario"),
    QT_TRID_NOOP("Reconectado"),
    QT_TRID_NOOP("Capturas"),
    QT_TRID_NOOP("CapturasRecentes"),
    QT_TRID_NOOP("Início"),
    QT_TRID_NOOP("Porta"),
    QT_TRID_NOOP("Tamanho"),
    QT_TRID_NOOP("Salvo"),
    QT_TRID_NOOP("Abrir"),
    QT_TRID_NOOP("Sim"),
    QT_TRID_NOOP("Não"),
    QT_TRID_NOOP("DesconecteAntes"),
    QT_TRID_NOOP("CapturaInterrompida"),
    QT_TRID_NOOP("CapturaIlegivel"),
    QT_TRID_NOOP("AbrindoCaptura"),
    QT_TRID_NOOP("Cancelar"),
    QT_TRID_NOOP("CapturaMostrada"),
    QT_TRID_NOOP("CapturaAoVivo"),
    QT_TRID_NOOP("CapturaParcial"),
    QT_TRID_NOOP("CapturasNaoSalvas"),
    QT_TRID_NOOP("Apagar"),
    QT_TRID_NOOP("ApagarCaptura"),
    QT_TRID_NOOP("NaoSalva"),
    QT_TRID_NOOP("CopiarRelatorio"),
    QT_TRID_NOOP("Falhas"),
    QT_TRID_NOOP("BaseAtualizada"),
    QT_TRID_NOOP("BaseRecusada"),
    QT_TRID_NOOP("RegraDesligada"),
    // The program's own texts, beyond the catalogue it started with.
    QT_TRID_NOOP("CopiaGrande"),
    QT_TRID_NOOP("NovasLinhas"),
    QT_TRID_NOOP("Localizar"),
    QT_TRID_NOOP("LocalizarProximo"),
    QT_TRID_NOOP("LocalizarAnterior"),
    QT_TRID_NOOP("LocalizarContagem"),
    QT_TRID_NOOP("LocalizarNenhum"),
    QT_TRID_NOOP("LocalizarBuscando"),
    QT_TRID_NOOP("LocalizarMaiusculas"),
    QT_TRID_NOOP("LocalizarFechar"),
    QT_TRID_NOOP("AcessZoomMais"),
    QT_TRID_NOOP("AcessZoomMenos"),
    QT_TRID_NOOP("AcessConsole"),
    QT_TRID_NOOP("AcessSiteProduto"),
    QT_TRID_NOOP("AcessVideos"),
    QT_TRID_NOOP("AcessAtualizarPortas"),
};

// Lookup set for the key check, built from kKeys on the first call only, as a function-local
// static.
const QSet<QString>& keySet()
{
    static const QSet<QString> keys = [] {
        QSet<QString> set;
        for (const char* key : kKeys) set.insert(QString::fromUtf8(key));
        return set;
    }();
    return keys;
}

}  // namespace

TextCatalog::TextCatalog(const AppState& state, Dialogs& dialogs, const Settings& settings)
    : TextCatalog(state, dialogs, settings, Catalogues::program())
{
}

TextCatalog::TextCatalog(const AppState& state, Dialogs& dialogs, const Settings& settings,
                         const Catalogues& catalogues)
    : m_state(state), m_dialogs(dialogs), m_settings(settings), m_catalogues(catalogues)
{
}

QString TextCatalog::separatorLine()
{
    // Two blanks of indent and 162 dashes, 164 characters in all.
    return QStringLiteral("  ") + QString(162, QLatin1Char('-'));
}

// Counts array entries, so a duplicated key would count twice here but once in keySet().
int TextCatalog::keyCount() { return static_cast<int>(std::size(kKeys)); }

QStringList TextCatalog::keys()
{
    QStringList list;
    for (const char* key : kKeys) list.append(QString::fromUtf8(key));
    return list;
}

QString TextCatalog::TextFor(const QString& key) const
{
    // An unknown key is reported before the language is looked at, so it shows its box even when
    // the language number is out of range.
    if (!keySet().contains(key)) {
        m_dialogs.messageBox(key + QStringLiteral(" NÃO LOCALIZADO"), MessageKind::Plain,
                             programTitle());
        return QStringLiteral("NÃO LOCALIZADO");
    }
    const int language = m_state.languageId;
    // A number outside the list, such as 0 or 4 in the program, gives the empty text with no box
    // and no fallback.
    if (!m_catalogues.language(language)) return QString();
    // The catalogue takes ids as char pointers; the byte array keeps the UTF-8 key alive for both
    // lookups below.
    const QByteArray id = key.toUtf8();
    QString text = m_catalogues.text(language, id.constData());
    // A language still without this text shows the first language's.
    if (text.isNull())
        text = m_catalogues.text(m_catalogues.languages().first().id, id.constData());
    // arg() with two strings replaces %1 and %2 in one pass, so a percent sign in the site is not
    // read as a further placeholder.
    if (key == QLatin1String(kUsageKey))
        return text.arg(separatorLine(), m_settings.analysisSite.toUpper());
    return text;
}

}  // namespace qv
