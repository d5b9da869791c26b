#include "i18n/TextCatalog.h"

#include <QHash>
#include <array>

#include "system/AppState.h"
#include "system/Dialogs.h"
#include "system/Settings.h"

namespace qv {

namespace {

struct Entry {
    const char* key;
    std::array<const char*, 3> text;  // Portuguese, English, Spanish
};

const QString kUsageKey = QStringLiteral("InfoUsoConsole");

// Keys and texts, in catalogue order. The usage text is built apart.
const Entry kEntries[] = {
    {"Porta COM", {"Porta Serial:", "Serial Port:", "Puerto Serial:"}},
    {"Tensões", {"Tensões", "Power Supplies", "Tensiones"}},
    {"Porta COM de comunicação com o dispositivo",
     {"Porta Serial de comunicação com o dispositivo", "Port Serial communicating with the device",
      "Puerto Serial que se comunica con el dispositivo"}},
    {"Conectado", {"Conectado", "Connected", "Conectado"}},
    {"AnalisarOnline", {"Analisar Online", "Analyze Online", "Analizar en línea"}},
    {"VersaoBeta", {"Versão Beta", "Beta Version", "Versión Beta"}},
    {"BaseDados", {"Base de Dados Quillon ", "Quillon Database ", "Base de datos Quillon "}},
    {"Conectar", {"Conectar", "Connect", "Conectar"}},
    {"Conectando", {"Conectando", "Connecting", "Conectando"}},
    {"Sobre", {"Sobre", "About", "Acerca"}},
    {"Versão", {"Versão", "Version", "Versión"}},
    {"Desenvolvido por", {"Desenvolvido por", "Developed by", "Desarrollado por"}},
    {"Soft_Reg",
     {"Pellmark Varda® é uma linha de produtos registrada da Pellmark.",
      "Pellmark Varda® is a registered product line of Pellmark.",
      "Pellmark Varda® es una línea de productos registrada de Pellmark."}},
    {"Autorais",
     {"© Pellmark. Todos os direitos reservados.", "© Pellmark. All rights reserved.",
      "© Pellmark. Todos los derechos reservados."}},
    {"Informações adicionais",
     {"Informações adicionais:", "Additional information:", "Informaciones adicionales:"}},
    {"MANUTENCAO_SERVER",
     {"Estamos realizando manutenção no servidor, em breve o sistema estará disponível novamente.",
      "We are performing maintenance on the server, soon the system will be available again.",
      "Estamos realizando mantenimiento en el servidor, pronto el sistema estará disponible "
      "nuevamente."}},
    {"MSG_UPDATE_OBRIGATORIA",
     {"Atualização obrigatória para continuar\r\n  utilizando o aplicativo",
      "Mandatory update to continue using the application",
      "Actualización obligatoria para seguir usando la aplicación"}},
    {"Atualização disponivel",
     {"Nova atualização disponível. Deseja atualizar agora?",
      "New update available. Do you want to update now?",
      "Nueva actualización disponible. Quieres actualizar ahora?"}},
    {"Manutenção", {"Manutenção", "Maintenance", "Refacción"}},
    {"MSG_UPDATE_OBRIGATORIA_TITULO",
     {"Atualização Obrigatória", "Mandatory Update", "Actualización Obligatoria"}},
    {"Atualização", {"Atualização", "Update", "Actualizar"}},
    {"Modelo", {"Modelo:", "Model:", "Modelo:"}},
    {"CONTRIBUIR", {"CONTRIBUIR", "CONTRIBUTE", "CONTRIBUIR"}},
    {"Selecione", {"Selecione", "Select", "Seleccione"}},
    {"SelecioneModelo",
     {"Selecione o modelo do dispositivo", "Select device model",
      "Seleccionar modelo de dispositivo"}},
    {"Limpar", {"Limpar", "Clean", "Limpiar"}},
    {"Encontrado", {"Encontrado", "Found", "Encontrado"}},
    {"Salvar", {"Salvar", "Save", "Guardar"}},
    {"Iniciar", {"Iniciar", "Start", "Comienzo"}},
    {"Parar", {"Parar", "Stop", "Finalizar"}},
    {"ArquivoSalvo",
     {"Arquivo salvo com sucesso no desktop", "File successfully saved to desktop",
      "Archivo guardado con éxito en el desktop"}},
    {"PossiveisFalhas",
     {"Eventos e Possíveis Falhas:", "Events and Possible Faults:", "Eventos y Posibles Fallas:"}},
    {"Desconectar", {"Desconectar", "Disconnect", "Desconectar"}},
    {"Desconectado", {"Desconectado", "Disconnected", "Desconectado"}},
    {"Desconectando", {"Desconectando", "Disconnecting", "Desconectando"}},
    {"Idiomas disponiveis", {"Idiomas disponíveis", "Available languages", "Idiomas Disponibles"}},
    {"Processando", {"Processando dados...", "Processing data...", "Procesando datos..."}},
    {"Carregando", {"Carregando sistema...", "Loading system...", "Sistema de carga..."}},
    {"Idioma", {"Idioma", "Language", "Idioma"}},
    {"INGLÊS", {"INGLÊS", "ENGLISH", "INGLÉS"}},
    {"ESPANHOL", {"ESPANHOL", "SPANISH", "ESPAÑOL"}},
    {"PORTUGUÊS", {"PORTUGUÊS", "PORTUGUESE", "PORTUGUÉS"}},
    {"InfoUsoConsole", {"", "", ""}},  // built by usageText()
    {"AguardandoDevice",
     {"  AGUARDANDO O DISPOSITIVO...", "  WAITING FOR DEVICE...",
      "  ESPERANDO POR EL DISPOSITIVO..."}},
    // The program's own texts, beyond the catalogue it started with.
    {"CopiaGrande",
     {"A seleção é grande demais para copiar. Use \"Salvar txt\" para levar a captura inteira.",
      "The selection is too large to copy. Use \"Save txt\" to take the whole capture.",
      "La selección es demasiado grande para copiar. Use \"Guardar txt\" para llevar toda la "
      "captura."}},
    {"CopiarRelatorio", {"Copiar relatório", "Copy report", "Copiar informe"}},
    {"Falhas", {"Falhas", "Faults", "Fallas"}},
    {"BaseAtualizada",
     {"Base de dados de falhas atualizada: ", "Fault database updated: ",
      "Base de datos de fallas actualizada: "}},
    {"BaseRecusada",
     {"Base de dados de falhas recebida recusada, a anterior continua em uso: ",
      "Fault database received was refused, the one held stays in use: ",
      "Base de datos de fallas recibida rechazada, la anterior sigue en uso: "}},
    {"RegraDesligada",
     {"Regra de falha desligada por demorar demais: ",
      "Fault rule switched off for taking too long: ",
      "Regla de falla desactivada por tardar demasiado: "}},
    {"FalhaDiario",
     {"Diário da captura indisponível, a captura segue só na memória: ",
      "Capture journal unavailable, the capture goes on in memory only: ",
      "Diario de la captura no disponible, la captura sigue solo en memoria: "}},
    {"Reconectado",
     {"Reconectado na porta %1", "Reconnected on port %1", "Reconectado en el puerto %1"}},
    {"Capturas", {"Capturas", "Captures", "Capturas"}},
    {"CapturasRecentes", {"Capturas recentes", "Recent captures", "Capturas recientes"}},
    {"Início", {"Início", "Start", "Inicio"}},
    {"Porta", {"Porta", "Port", "Puerto"}},
    {"Tamanho", {"Tamanho", "Size", "Tamaño"}},
    {"Salvo", {"Salvo", "Saved", "Guardado"}},
    {"Abrir", {"Abrir", "Open", "Abrir"}},
    {"Sim", {"Sim", "Yes", "Sí"}},
    {"Não", {"Não", "No", "No"}},
    {"DesconecteAntes",
     {"Desconecte antes de abrir outra captura.", "Disconnect before opening another capture.",
      "Desconecte antes de abrir otra captura."}},
    {"CapturaInterrompida",
     {"Uma captura de %1 na porta %2 (%3) não terminou normalmente. Abrir no console?",
      "A capture from %1 on port %2 (%3) did not end normally. Open it in the console?",
      "Una captura de %1 en el puerto %2 (%3) no terminó normalmente. ¿Abrirla en la consola?"}},
    {"CapturaIlegivel",
     {"Não foi possível ler a captura do diário:", "Could not read the capture from the journal:",
      "No fue posible leer la captura del diario:"}},
    {"AbrindoCaptura",
     {"Abrindo a captura de %1...", "Opening the capture from %1...",
      "Abriendo la captura de %1..."}},
    {"Cancelar", {"Cancelar", "Cancel", "Cancelar"}},
    {"CapturaMostrada",
     {"Captura de %1, porta %2", "Capture from %1, port %2", "Captura de %1, puerto %2"}},
    {"CapturaAoVivo",
     {"Captura ao vivo, porta %1", "Live capture, port %1", "Captura en vivo, puerto %1"}},
    {"CapturaParcial", {" (parcial: %1 de %2)", " (partial: %1 of %2)", " (parcial: %1 de %2)"}},
    {"CapturasNaoSalvas",
     {"%1 capturas não salvas ocupam %2, além do que o diário guarda (%3, %4 dias): salve-as ou "
      "apague-as.",
      "%1 unsaved captures take %2, beyond what the journal keeps (%3, %4 days): save or delete "
      "them.",
      "%1 capturas no guardadas ocupan %2, más de lo que guarda el diario (%3, %4 días): "
      "guárdelas o bórrelas."}},
    {"Apagar", {"Apagar", "Delete", "Borrar"}},
    {"ApagarCaptura",
     {"Apagar a captura de %1 na porta %2 (%3)?", "Delete the capture from %1 on port %2 (%3)?",
      "¿Borrar la captura de %1 en el puerto %2 (%3)?"}},
    {"NaoSalva", {" Ela não foi salva.", " It was not saved.", " No fue guardada."}},
    {"NovasLinhas", {"Novas linhas abaixo", "New lines below", "Nuevas líneas abajo"}},
    {"Localizar", {"Localizar", "Find", "Buscar"}},
    {"LocalizarProximo", {"Próximo", "Next", "Siguiente"}},
    {"LocalizarAnterior", {"Anterior", "Previous", "Anterior"}},
    {"LocalizarContagem", {"%1 de %2", "%1 of %2", "%1 de %2"}},
    {"LocalizarNenhum", {"Nenhum resultado", "No matches", "Sin resultados"}},
    {"LocalizarBuscando", {"Procurando...", "Searching...", "Buscando..."}},
    {"LocalizarMaiusculas", {"Diferenciar maiúsculas", "Match case", "Distinguir mayúsculas"}},
    {"LocalizarFechar", {"Fechar", "Close", "Cerrar"}},
    {"AcessZoomMais",
     {"Aumentar o texto do console", "Larger console text", "Aumentar el texto de la consola"}},
    {"AcessZoomMenos",
     {"Diminuir o texto do console", "Smaller console text", "Reducir el texto de la consola"}},
    {"AcessConsole", {"Console do dispositivo", "Device console", "Consola del dispositivo"}},
    {"AcessSiteProduto", {"Site do produto", "Product site", "Sitio del producto"}},
    {"AcessVideos", {"Vídeos", "Videos", "Videos"}},
    {"AcessAtualizarPortas", {"Atualizar portas", "Refresh ports", "Actualizar puertos"}},
    {"FalhaSalvar",
     {"Não foi possível salvar o arquivo de log em:", "Could not save the log file to:",
      "No fue posible guardar el archivo de log en:"}},
    {"InfoUsoVideo",
     {"Vídeo demonstrativo no Youtube! Clique Aqui", "Demo video on Youtube! Click Here",
      "Vídeo de demostración en Youtube! Haga Clic Aquí"}},
};

const QHash<QString, const Entry*>& index()
{
    static const QHash<QString, const Entry*> byKey = [] {
        QHash<QString, const Entry*> h;
        for (const Entry& e : kEntries) h.insert(QString::fromUtf8(e.key), &e);
        return h;
    }();
    return byKey;
}

// The parts of the usage text in one language; `site` stands between the two
// halves of the lines that name the analysis site.
struct UsageParts {
    const char* heading;
    const char* steps[4];
    const char* lastStepBeforeSite;
    const char* lastStepAfterSite;
    const char* remarks;
    const char* remark1;
    const char* remark2BeforeSite;
    const char* remark2AfterSite;
};

const UsageParts kUsage[3] = {
    {"  COMO USAR:",
     {"  1. CONECTE AO COMPUTADOR UM CABO SERIAL OU BOX QUE TENHA COMUNICAÇÃO DO TIPO SERIAL "
      "(EXEMPLO: P10, JCC2, JCC3, BBOX, iLAVANDER, MAGIC, ENTRE OUTRAS)",
      "  2. SELECIONE A PORTA SERIAL E CLIQUE EM CONECTAR",
      "  3. COM O IPHxNE DESLIGADO, SOMENTE AGORA CONECTE ELE NA PROGRAMADORA OU NO CABO SERIAL",
      "  4. SERÁ EXIBIDO A LEITURA DO SETOR DE QUILLON, EM POUCAS LINHAS E RÁPIDAMENTE"},
     "  5. APÓS A LEITURA CLIQUE EM ‘SALVAR ARQUIVO .TXT’, VÁ PARA O SITE ",
     " E ENVIE O ARQUIVO SALVO PARA ANALISE DE QUILLON PANIC",
     "  OBSERVAÇÕES:",
     "  FUNCIONA EM TODA LINHA DE IPHxNES, ATÉ OS MAIS RECENTES",
     "  (* P13 * P12 *P14 NÃO SÃO COMPATÍVEIS, MAS PODE SER USADO O SISTEMA DA PROGRAMADORA PARA "
     "EFETUAR A LEITURA E ENVIAR OS DADOS PARA O SITE ",
     ")"},
    {"  HOW TO USE:",
     {"  1. CONNECT TO THE COMPUTER A SERIAL CABLE OR BOX THAT HAS SERIAL TYPE COMMUNICATION "
      "(EXAMPLE: P10, JCC2, JCC3, BBOX, iLAVANDER, MAGIC, AMONG OTHERS)",
      "  2. SELECT SERIAL PORT AND CLICK CONNECT",
      "  3. WITH THE IPHxNE OFF, JUST NOW CONNECT IT TO THE PROGRAMMER OR THE SERIAL CABLE",
      "  4. THE READING OF THE QUILLON SECTOR WILL BE DISPLAYED, IN FEW LINES AND QUICKLY"},
     "  5. AFTER READING, CLICK ON 'SAVE .TXT FILE', GO TO ",
     " WEBSITE AND SEND THE SAVED FILE FOR QUILLON PANIC ANALYSIS",
     "  REMARKS:",
     "  WORKS ON EVERY LINE OF IPHxNES, EVEN THE NEWEST",
     "  (* P13 * P12 * P14 ARE NOT COMPATIBLE, BUT THE PROGRAMMER SYSTEM CAN BE USED TO READ AND "
     "SEND THE DATA TO THE ",
     " WEBSITE)"},
    {"  CÓMO UTILIZAR:",
     {"  1. CONECTAR A LA COMPUTADORA UN CABLE SERIE O CAJA QUE TENGA COMUNICACIÓN TIPO SERIE "
      "(EJEMPLO: P10, JCC2, JCC3, BBOX, iLAVANDER, MAGIC, ENTRE OTROS)",
      "  2. SELECCIONE EL PUERTO SERIE Y HAGA CLIC EN CONECTAR",
      "  3. CON EL IPHxNE APAGADO, SOLO AHORA CONECTELO AL PROGRAMADOR O AL CABLE SERIAL",
      "  4. SE MOSTRARÁ LA LECTURA DEL SECTOR QUILLON, EN POCAS LINEAS Y RÁPIDAMENTE"},
     "  5. DESPUÉS DE LEER, HAGA CLIC EN 'GUARDAR ARCHIVO .TXT', IR AL SITIO WEB ",
     " Y ENVIAR EL ARCHIVO GUARDADO PARA EL ANÁLISIS DE PÁNICO DE QUILLON",
     "  OBSERVACIONES:",
     "  FUNCIONA EN TODAS LAS LÍNEAS DE IPHxNES, INCLUSO EN LAS MÁS NUEVAS",
     " (*P13*P12*P14 NO SON COMPATIBLES, PERO SE PUEDE UTILIZAR EL SISTEMA PROGRAMADOR PARA LEER Y "
     "ENVIAR LOS DATOS AL SITIO WEB ",
     ")"},
};

}  // namespace

TextCatalog::TextCatalog(const AppState& state, Dialogs& dialogs, const Settings& settings)
    : m_state(state), m_dialogs(dialogs), m_settings(settings)
{
}

QString TextCatalog::separatorLine()
{
    return QStringLiteral("  ") + QString(162, QLatin1Char('-'));
}

int TextCatalog::keyCount() { return static_cast<int>(std::size(kEntries)); }

QString TextCatalog::usageText(int language) const
{
    const UsageParts& u = kUsage[language - 1];
    const QString site = m_settings.analysisSite.toUpper();
    const QString crlf = QStringLiteral("\r\n");
    const QString gap = crlf + crlf;
    const QString S = separatorLine();
    QString t = S + gap + QString::fromUtf8(u.heading);
    for (const char* step : u.steps) t += gap + QString::fromUtf8(step);
    t += gap + QString::fromUtf8(u.lastStepBeforeSite) + site +
         QString::fromUtf8(u.lastStepAfterSite);
    t += gap + crlf + QString::fromUtf8(u.remarks);
    t += gap + QString::fromUtf8(u.remark1);
    t +=
        gap + QString::fromUtf8(u.remark2BeforeSite) + site + QString::fromUtf8(u.remark2AfterSite);
    t += gap + S;
    return t;
}

QString TextCatalog::TextFor(const QString& key) const
{
    const Entry* entry = index().value(key, nullptr);
    if (!entry) {
        m_dialogs.messageBox(key + QStringLiteral(" NÃO LOCALIZADO"), MessageKind::Plain,
                             programTitle());
        return QStringLiteral("NÃO LOCALIZADO");
    }
    const int language = m_state.languageId;
    if (language < 1 || language > 3) return QString();
    if (key == kUsageKey) return usageText(language);
    return QString::fromUtf8(entry->text[static_cast<std::size_t>(language - 1)]);
}

}  // namespace qv
