<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name></name>
    <message id="Porta COM">
        <source></source>
        <translation>Porta Serial:</translation>
    </message>
    <message id="Tensões">
        <source></source>
        <translation>Tensões</translation>
    </message>
    <message id="Porta COM de comunicação com o dispositivo">
        <source></source>
        <translation>Porta Serial de comunicação com o dispositivo</translation>
    </message>
    <message id="Conectado">
        <source></source>
        <translation>Conectado</translation>
    </message>
    <message id="AnalisarOnline">
        <source></source>
        <translation>Analisar Online</translation>
    </message>
    <message id="VersaoBeta">
        <source></source>
        <translation>Versão Beta</translation>
    </message>
    <message id="BaseDados">
        <source></source>
        <translation>Base de Dados Quillon </translation>
    </message>
    <message id="Conectar">
        <source></source>
        <translation>Conectar</translation>
    </message>
    <message id="Conectando">
        <source></source>
        <translation>Conectando</translation>
    </message>
    <message id="Sobre">
        <source></source>
        <translation>Sobre</translation>
    </message>
    <message id="Versão">
        <source></source>
        <translation>Versão</translation>
    </message>
    <message id="Desenvolvido por">
        <source></source>
        <translation>Desenvolvido por</translation>
    </message>
    <message id="Soft_Reg">
        <source></source>
        <translation>Pellmark Varda® é uma linha de produtos registrada da Pellmark.</translation>
    </message>
    <message id="Autorais">
        <source></source>
        <translation>© Pellmark. Todos os direitos reservados.</translation>
    </message>
    <message id="Informações adicionais">
        <source></source>
        <translation>Informações adicionais:</translation>
    </message>
    <message id="MANUTENCAO_SERVER">
        <source></source>
        <translation>Estamos realizando manutenção no servidor, em breve o sistema estará disponível novamente.</translation>
    </message>
    <message id="MSG_UPDATE_OBRIGATORIA">
        <source></source>
        <translation>Atualização obrigatória para continuar<byte value="xd"/>
  utilizando o aplicativo</translation>
    </message>
    <message id="Atualização disponivel">
        <source></source>
        <translation>Nova atualização disponível. Deseja atualizar agora?</translation>
    </message>
    <message id="Manutenção">
        <source></source>
        <translation>Manutenção</translation>
    </message>
    <message id="MSG_UPDATE_OBRIGATORIA_TITULO">
        <source></source>
        <translation>Atualização Obrigatória</translation>
    </message>
    <message id="Atualização">
        <source></source>
        <translation>Atualização</translation>
    </message>
    <message id="Modelo">
        <source></source>
        <translation>Modelo:</translation>
    </message>
    <message id="CONTRIBUIR">
        <source></source>
        <translation>CONTRIBUIR</translation>
    </message>
    <message id="Selecione">
        <source></source>
        <translation>Selecione</translation>
    </message>
    <message id="SelecioneModelo">
        <source></source>
        <translation>Selecione o modelo do dispositivo</translation>
    </message>
    <message id="Limpar">
        <source></source>
        <translation>Limpar</translation>
    </message>
    <message id="Encontrado">
        <source></source>
        <translation>Encontrado</translation>
    </message>
    <message id="Salvar">
        <source></source>
        <translation>Salvar</translation>
    </message>
    <message id="Iniciar">
        <source></source>
        <translation>Iniciar</translation>
    </message>
    <message id="Parar">
        <source></source>
        <translation>Parar</translation>
    </message>
    <message id="ArquivoSalvo">
        <source></source>
        <translation>Arquivo salvo com sucesso no desktop</translation>
    </message>
    <message id="PossiveisFalhas">
        <source></source>
        <translation>Eventos e Possíveis Falhas:</translation>
    </message>
    <message id="Desconectar">
        <source></source>
        <translation>Desconectar</translation>
    </message>
    <message id="Desconectado">
        <source></source>
        <translation>Desconectado</translation>
    </message>
    <message id="Desconectando">
        <source></source>
        <translation>Desconectando</translation>
    </message>
    <message id="Idiomas disponiveis">
        <source></source>
        <translation>Idiomas disponíveis</translation>
    </message>
    <message id="Processando">
        <source></source>
        <translation>Processando dados...</translation>
    </message>
    <message id="Carregando">
        <source></source>
        <translation>Carregando sistema...</translation>
    </message>
    <message id="Idioma">
        <source></source>
        <translation>Idioma</translation>
    </message>
    <message id="INGLÊS">
        <source></source>
        <translation>INGLÊS</translation>
    </message>
    <message id="ESPANHOL">
        <source></source>
        <translation>ESPANHOL</translation>
    </message>
    <message id="PORTUGUÊS">
        <source></source>
        <translation>PORTUGUÊS</translation>
    </message>
    <message id="InfoUsoConsole">
        <source></source>
        <translation>%1<byte value="xd"/>
<byte value="xd"/>
  COMO USAR:<byte value="xd"/>
<byte value="xd"/>
  1. CONECTE AO COMPUTADOR UM CABO SERIAL OU BOX QUE TENHA COMUNICAÇÃO DO TIPO SERIAL (EXEMPLO: P10, JCC2, JCC3, BBOX, iLAVANDER, MAGIC, ENTRE OUTRAS)<byte value="xd"/>
<byte value="xd"/>
  2. SELECIONE A PORTA SERIAL E CLIQUE EM CONECTAR<byte value="xd"/>
<byte value="xd"/>
  3. COM O IPHxNE DESLIGADO, SOMENTE AGORA CONECTE ELE NA PROGRAMADORA OU NO CABO SERIAL<byte value="xd"/>
<byte value="xd"/>
  4. SERÁ EXIBIDO A LEITURA DO SETOR DE QUILLON, EM POUCAS LINHAS E RÁPIDAMENTE<byte value="xd"/>
<byte value="xd"/>
  5. APÓS A LEITURA CLIQUE EM ‘SALVAR ARQUIVO .TXT’, VÁ PARA O SITE %2 E ENVIE O ARQUIVO SALVO PARA ANALISE DE QUILLON PANIC<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
  OBSERVAÇÕES:<byte value="xd"/>
<byte value="xd"/>
  FUNCIONA EM TODA LINHA DE IPHxNES, ATÉ OS MAIS RECENTES<byte value="xd"/>
<byte value="xd"/>
  (* P13 * P12 *P14 NÃO SÃO COMPATÍVEIS, MAS PODE SER USADO O SISTEMA DA PROGRAMADORA PARA EFETUAR A LEITURA E ENVIAR OS DADOS PARA O SITE %2)<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message id="AguardandoDevice">
        <source></source>
        <translation>  AGUARDANDO O DISPOSITIVO...</translation>
    </message>
    <message id="InfoUsoVideo">
        <source></source>
        <translation>Vídeo demonstrativo no Youtube! Clique Aqui</translation>
    </message>
    <message id="FalhaSalvar">
        <source></source>
        <translation>Não foi possível salvar o arquivo de log em:</translation>
    </message>
    <message id="FalhaDiario">
        <source></source>
        <translation>Diário da captura indisponível, a captura segue só na memória: </translation>
    </message>
    <message id="Reconectado">
        <source></source>
        <translation>Reconectado na porta %1</translation>
    </message>
    <message id="Capturas">
        <source></source>
        <translation>Capturas</translation>
    </message>
    <message id="CapturasRecentes">
        <source></source>
        <translation>Capturas recentes</translation>
    </message>
    <message id="Início">
        <source></source>
        <translation>Início</translation>
    </message>
    <message id="Porta">
        <source></source>
        <translation>Porta</translation>
    </message>
    <message id="Tamanho">
        <source></source>
        <translation>Tamanho</translation>
    </message>
    <message id="Salvo">
        <source></source>
        <translation>Salvo</translation>
    </message>
    <message id="Abrir">
        <source></source>
        <translation>Abrir</translation>
    </message>
    <message id="Sim">
        <source></source>
        <translation>Sim</translation>
    </message>
    <message id="Não">
        <source></source>
        <translation>Não</translation>
    </message>
    <message id="DesconecteAntes">
        <source></source>
        <translation>Desconecte antes de abrir outra captura.</translation>
    </message>
    <message id="CapturaInterrompida">
        <source></source>
        <translation>Uma captura de %1 na porta %2 (%3) não terminou normalmente. Abrir no console?</translation>
    </message>
    <message id="CapturaIlegivel">
        <source></source>
        <translation>Não foi possível ler a captura do diário:</translation>
    </message>
    <message id="AbrindoCaptura">
        <source></source>
        <translation>Abrindo a captura de %1...</translation>
    </message>
    <message id="Cancelar">
        <source></source>
        <translation>Cancelar</translation>
    </message>
    <message id="CapturaMostrada">
        <source></source>
        <translation>Captura de %1, porta %2</translation>
    </message>
    <message id="CapturaAoVivo">
        <source></source>
        <translation>Captura ao vivo, porta %1</translation>
    </message>
    <message id="CapturaParcial">
        <source></source>
        <translation> (parcial: %1 de %2)</translation>
    </message>
    <message id="CapturasNaoSalvas">
        <source></source>
        <translation>%1 capturas não salvas ocupam %2, além do que o diário guarda (%3, %4 dias): salve-as ou apague-as.</translation>
    </message>
    <message id="Apagar">
        <source></source>
        <translation>Apagar</translation>
    </message>
    <message id="ApagarCaptura">
        <source></source>
        <translation>Apagar a captura de %1 na porta %2 (%3)?</translation>
    </message>
    <message id="NaoSalva">
        <source></source>
        <translation> Ela não foi salva.</translation>
    </message>
    <message id="CopiarRelatorio">
        <source></source>
        <translation>Copiar relatório</translation>
    </message>
    <message id="Falhas">
        <source></source>
        <translation>Falhas</translation>
    </message>
    <message id="BaseAtualizada">
        <source></source>
        <translation>Base de dados de falhas atualizada: </translation>
    </message>
    <message id="BaseRecusada">
        <source></source>
        <translation>Base de dados de falhas recebida recusada, a anterior continua em uso: </translation>
    </message>
    <message id="RegraDesligada">
        <source></source>
        <translation>Regra de falha desligada por demorar demais: </translation>
    </message>
    <message id="CopiaGrande">
        <source></source>
        <translation>A seleção é grande demais para copiar. Use &quot;Salvar txt&quot; para levar a captura inteira.</translation>
    </message>
    <message id="NovasLinhas">
        <source></source>
        <translation>Novas linhas abaixo</translation>
    </message>
    <message id="Localizar">
        <source></source>
        <translation>Localizar</translation>
    </message>
    <message id="LocalizarProximo">
        <source></source>
        <translation>Próximo</translation>
    </message>
    <message id="LocalizarAnterior">
        <source></source>
        <translation>Anterior</translation>
    </message>
    <message id="LocalizarContagem">
        <source></source>
        <translation>%1 de %2</translation>
    </message>
    <message id="LocalizarNenhum">
        <source></source>
        <translation>Nenhum resultado</translation>
    </message>
    <message id="LocalizarBuscando">
        <source></source>
        <translation>Procurando...</translation>
    </message>
    <message id="LocalizarMaiusculas">
        <source></source>
        <translation>Diferenciar maiúsculas</translation>
    </message>
    <message id="LocalizarFechar">
        <source></source>
        <translation>Fechar</translation>
    </message>
    <message id="AcessZoomMais">
        <source></source>
        <translation>Aumentar o texto do console</translation>
    </message>
    <message id="AcessZoomMenos">
        <source></source>
        <translation>Diminuir o texto do console</translation>
    </message>
    <message id="AcessConsole">
        <source></source>
        <translation>Console do dispositivo</translation>
    </message>
    <message id="AcessSiteProduto">
        <source></source>
        <translation>Site do produto</translation>
    </message>
    <message id="AcessVideos">
        <source></source>
        <translation>Vídeos</translation>
    </message>
    <message id="AcessAtualizarPortas">
        <source></source>
        <translation>Atualizar portas</translation>
    </message>
    <message id="MSG_PORTA_NAO_RESPONDE">
        <source></source>
        <translation>Dispositivo não localizado na PORTA COM selecionada ou não respondendo.<byte value="xd"/>
1. Verifique se a BOX está conectada com computador e ao iPhxne.<byte value="xd"/>
2. Verifique se a BOX está selecionada na PORTA COM corretamente.<byte value="xd"/>
3. Verifique se o iPhxne esta ligado e em modo Purple.</translation>
    </message>
    <message id="MSG_PORTA_NAO_RESPONDE_TITULO">
        <source></source>
        <translation>Erro ao conectar / Error connecting / Error al conectar</translation>
    </message>
    <message id="MSG_PORTA_EM_USO">
        <source></source>
        <translation>Porta de Comunicação Serial ( %1 ) em uso por outro aplicativo.<byte value="xd"/>
<byte value="xd"/>
-&gt; Finalize qualquer outro software que possa estar usando a porta serial selecionada<byte value="xd"/>
(JCx / iRepayr / Magic / Outras...) e tente novamente.</translation>
    </message>
    <message id="MSG_PORTA_EM_USO_TITULO">
        <source></source>
        <translation>Porta Serial em uso por outro software. Port Serial in use by another application.</translation>
    </message>
    <message id="MSG_PORTA_INVALIDA">
        <source></source>
        <translation>Porta de Comunicação Serial ( %1 ) inválida.<byte value="xd"/>
-&gt; Tente alterar a entrada USB e teste novamente.<byte value="xd"/>
-&gt; Atualize os drivers</translation>
    </message>
    <message id="MSG_PORTA_INVALIDA_TITULO">
        <source></source>
        <translation>Porta inválida - Port invalid - Puerto inválido</translation>
    </message>
    <message id="MSG_INTERNET_GERAL">
        <source></source>
        <translation>Computador não conectado a internet.<byte value="xd"/>
<byte value="xd"/>
Conexão com internet é requerido para a utilização do Pellmark Varda Quillon.</translation>
    </message>
    <message id="MSG_INTERNET_GERAL_TITULO">
        <source></source>
        <translation> Pellmark Varda Quillon - Erro de conexão</translation>
    </message>
    <message id="MSG_FALHA_SERVER">
        <source></source>
        <translation>Não foi possível se comunicar com o servidor<byte value="xd"/>
<byte value="xd"/>
Principais causas:<byte value="xd"/>
<byte value="xd"/>
1. Verifique se a versão do Pellmark Varda está atualizada através do nosso site %1<byte value="xd"/>
<byte value="xd"/>
2. Caso esteja atualizada, verifique se sua internet está funcionando normalmente, sem bloqueios de firewall ou software de segurança.<byte value="xd"/>
<byte value="xd"/>
3. Também pode ocorrer que o nosso servidor esteja com excesso de acessos no momento.<byte value="xd"/>
<byte value="xd"/>
Tente novamente em alguns instantes ou contate nosso suporte técnico para mais informações.</translation>
    </message>
    <message id="MSG_FALHA_SERVER_TITULO">
        <source></source>
        <translation> Falha ao se comunicar com servidor</translation>
    </message>
    <message id="TEMPO_OF">
        <source></source>
        <translation>Banco de dados atualizado!<byte value="xd"/>
Verifique a data de seu computador!<byte value="xd"/>
E inicie novamente o sistema.</translation>
    </message>
    <message id="TEMPO_OF_TITULO">
        <source></source>
        <translation>Update!</translation>
    </message>
    <message id="SEM_PORTA">
        <source></source>
        <translation>Selecione uma Porta Serial válida<byte value="xd"/>
Verifique se o Cabo Serial ou a BOX está conectada ao Computador</translation>
    </message>
    <message id="SEM_PORTA_TITULO">
        <source></source>
        <translation>Porta Serial Inválida</translation>
    </message>
</context>
</TS>
