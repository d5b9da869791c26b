<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="Porta COM">
        <source></source>
        <translation>Serial Port:</translation>
    </message>
    <message id="Tensões">
        <source></source>
        <translation>Power Supplies</translation>
    </message>
    <message id="Porta COM de comunicação com o dispositivo">
        <source></source>
        <translation>Port Serial communicating with the device</translation>
    </message>
    <message id="Conectado">
        <source></source>
        <translation>Connected</translation>
    </message>
    <message id="AnalisarOnline">
        <source></source>
        <translation>Analyze Online</translation>
    </message>
    <message id="VersaoBeta">
        <source></source>
        <translation>Beta Version</translation>
    </message>
    <message id="BaseDados">
        <source></source>
        <translation>Quillon Database </translation>
    </message>
    <message id="Conectar">
        <source></source>
        <translation>Connect</translation>
    </message>
    <message id="Conectando">
        <source></source>
        <translation>Connecting</translation>
    </message>
    <message id="Sobre">
        <source></source>
        <translation>About</translation>
    </message>
    <message id="Versão">
        <source></source>
        <translation>Version</translation>
    </message>
    <message id="Desenvolvido por">
        <source></source>
        <translation>Developed by</translation>
    </message>
    <message id="Soft_Reg">
        <source></source>
        <translation>Pellmark Varda® is a registered product line of Pellmark.</translation>
    </message>
    <message id="Autorais">
        <source></source>
        <translation>© Pellmark. All rights reserved.</translation>
    </message>
    <message id="Informações adicionais">
        <source></source>
        <translation>Additional information:</translation>
    </message>
    <message id="MANUTENCAO_SERVER">
        <source></source>
        <translation>We are performing maintenance on the server, soon the system will be available again.</translation>
    </message>
    <message id="MSG_UPDATE_OBRIGATORIA">
        <source></source>
        <translation>Mandatory update to continue using the application</translation>
    </message>
    <message id="Atualização disponivel">
        <source></source>
        <translation>New update available. Do you want to update now?</translation>
    </message>
    <message id="Manutenção">
        <source></source>
        <translation>Maintenance</translation>
    </message>
    <message id="MSG_UPDATE_OBRIGATORIA_TITULO">
        <source></source>
        <translation>Mandatory Update</translation>
    </message>
    <message id="Atualização">
        <source></source>
        <translation>Update</translation>
    </message>
    <message id="Modelo">
        <source></source>
        <translation>Model:</translation>
    </message>
    <message id="CONTRIBUIR">
        <source></source>
        <translation>CONTRIBUTE</translation>
    </message>
    <message id="Selecione">
        <source></source>
        <translation>Select</translation>
    </message>
    <message id="SelecioneModelo">
        <source></source>
        <translation>Select device model</translation>
    </message>
    <message id="Limpar">
        <source></source>
        <translation>Clean</translation>
    </message>
    <message id="Encontrado">
        <source></source>
        <translation>Found</translation>
    </message>
    <message id="Salvar">
        <source></source>
        <translation>Save</translation>
    </message>
    <message id="Iniciar">
        <source></source>
        <translation>Start</translation>
    </message>
    <message id="Parar">
        <source></source>
        <translation>Stop</translation>
    </message>
    <message id="ArquivoSalvo">
        <source></source>
        <translation>File successfully saved to desktop</translation>
    </message>
    <message id="PossiveisFalhas">
        <source></source>
        <translation>Events and Possible Faults:</translation>
    </message>
    <message id="Desconectar">
        <source></source>
        <translation>Disconnect</translation>
    </message>
    <message id="Desconectado">
        <source></source>
        <translation>Disconnected</translation>
    </message>
    <message id="Desconectando">
        <source></source>
        <translation>Disconnecting</translation>
    </message>
    <message id="Idiomas disponiveis">
        <source></source>
        <translation>Available languages</translation>
    </message>
    <message id="Processando">
        <source></source>
        <translation>Processing data...</translation>
    </message>
    <message id="Carregando">
        <source></source>
        <translation>Loading system...</translation>
    </message>
    <message id="Idioma">
        <source></source>
        <translation>Language</translation>
    </message>
    <message id="INGLÊS">
        <source></source>
        <translation>ENGLISH</translation>
    </message>
    <message id="ESPANHOL">
        <source></source>
        <translation>SPANISH</translation>
    </message>
    <message id="PORTUGUÊS">
        <source></source>
        <translation>PORTUGUESE</translation>
    </message>
    <message id="InfoUsoConsole">
        <source></source>
        <translation>%1<byte value="xd"/>
<byte value="xd"/>
  HOW TO USE:<byte value="xd"/>
<byte value="xd"/>
  1. CONNECT TO THE COMPUTER A SERIAL CABLE OR BOX THAT HAS SERIAL TYPE COMMUNICATION (EXAMPLE: P10, JCC2, JCC3, BBOX, iLAVANDER, MAGIC, AMONG OTHERS)<byte value="xd"/>
<byte value="xd"/>
  2. SELECT SERIAL PORT AND CLICK CONNECT<byte value="xd"/>
<byte value="xd"/>
  3. WITH THE IPHxNE OFF, JUST NOW CONNECT IT TO THE PROGRAMMER OR THE SERIAL CABLE<byte value="xd"/>
<byte value="xd"/>
  4. THE READING OF THE QUILLON SECTOR WILL BE DISPLAYED, IN FEW LINES AND QUICKLY<byte value="xd"/>
<byte value="xd"/>
  5. AFTER READING, CLICK ON &apos;SAVE .TXT FILE&apos;, GO TO %2 WEBSITE AND SEND THE SAVED FILE FOR QUILLON PANIC ANALYSIS<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
  REMARKS:<byte value="xd"/>
<byte value="xd"/>
  WORKS ON EVERY LINE OF IPHxNES, EVEN THE NEWEST<byte value="xd"/>
<byte value="xd"/>
  (* P13 * P12 * P14 ARE NOT COMPATIBLE, BUT THE PROGRAMMER SYSTEM CAN BE USED TO READ AND SEND THE DATA TO THE %2 WEBSITE)<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message id="AguardandoDevice">
        <source></source>
        <translation>  WAITING FOR DEVICE...</translation>
    </message>
    <message id="InfoUsoVideo">
        <source></source>
        <translation>Demo video on Youtube! Click Here</translation>
    </message>
    <message id="FalhaSalvar">
        <source></source>
        <translation>Could not save the log file to:</translation>
    </message>
    <message id="FalhaDiario">
        <source></source>
        <translation>Capture journal unavailable, the capture goes on in memory only: </translation>
    </message>
    <message id="Reconectado">
        <source></source>
        <translation>Reconnected on port %1</translation>
    </message>
    <message id="Capturas">
        <source></source>
        <translation>Captures</translation>
    </message>
    <message id="CapturasRecentes">
        <source></source>
        <translation>Recent captures</translation>
    </message>
    <message id="Início">
        <source></source>
        <translation>Start</translation>
    </message>
    <message id="Porta">
        <source></source>
        <translation>Port</translation>
    </message>
    <message id="Tamanho">
        <source></source>
        <translation>Size</translation>
    </message>
    <message id="Salvo">
        <source></source>
        <translation>Saved</translation>
    </message>
    <message id="Abrir">
        <source></source>
        <translation>Open</translation>
    </message>
    <message id="Sim">
        <source></source>
        <translation>Yes</translation>
    </message>
    <message id="Não">
        <source></source>
        <translation>No</translation>
    </message>
    <message id="DesconecteAntes">
        <source></source>
        <translation>Disconnect before opening another capture.</translation>
    </message>
    <message id="CapturaInterrompida">
        <source></source>
        <translation>A capture from %1 on port %2 (%3) did not end normally. Open it in the console?</translation>
    </message>
    <message id="CapturaIlegivel">
        <source></source>
        <translation>Could not read the capture from the journal:</translation>
    </message>
    <message id="AbrindoCaptura">
        <source></source>
        <translation>Opening the capture from %1...</translation>
    </message>
    <message id="Cancelar">
        <source></source>
        <translation>Cancel</translation>
    </message>
    <message id="CapturaMostrada">
        <source></source>
        <translation>Capture from %1, port %2</translation>
    </message>
    <message id="CapturaAoVivo">
        <source></source>
        <translation>Live capture, port %1</translation>
    </message>
    <message id="CapturaParcial">
        <source></source>
        <translation> (partial: %1 of %2)</translation>
    </message>
    <message id="CapturasNaoSalvas">
        <source></source>
        <translation>%1 unsaved captures take %2, beyond what the journal keeps (%3, %4 days): save or delete them.</translation>
    </message>
    <message id="Apagar">
        <source></source>
        <translation>Delete</translation>
    </message>
    <message id="ApagarCaptura">
        <source></source>
        <translation>Delete the capture from %1 on port %2 (%3)?</translation>
    </message>
    <message id="NaoSalva">
        <source></source>
        <translation> It was not saved.</translation>
    </message>
    <message id="CopiarRelatorio">
        <source></source>
        <translation>Copy report</translation>
    </message>
    <message id="Falhas">
        <source></source>
        <translation>Faults</translation>
    </message>
    <message id="BaseAtualizada">
        <source></source>
        <translation>Fault database updated: </translation>
    </message>
    <message id="BaseRecusada">
        <source></source>
        <translation>Fault database received was refused, the one held stays in use: </translation>
    </message>
    <message id="RegraDesligada">
        <source></source>
        <translation>Fault rule switched off for taking too long: </translation>
    </message>
    <message id="CopiaGrande">
        <source></source>
        <translation>The selection is too large to copy. Use &quot;Save txt&quot; to take the whole capture.</translation>
    </message>
    <message id="NovasLinhas">
        <source></source>
        <translation>New lines below</translation>
    </message>
    <message id="Localizar">
        <source></source>
        <translation>Find</translation>
    </message>
    <message id="LocalizarProximo">
        <source></source>
        <translation>Next</translation>
    </message>
    <message id="LocalizarAnterior">
        <source></source>
        <translation>Previous</translation>
    </message>
    <message id="LocalizarContagem">
        <source></source>
        <translation>%1 of %2</translation>
    </message>
    <message id="LocalizarNenhum">
        <source></source>
        <translation>No matches</translation>
    </message>
    <message id="LocalizarBuscando">
        <source></source>
        <translation>Searching...</translation>
    </message>
    <message id="LocalizarMaiusculas">
        <source></source>
        <translation>Match case</translation>
    </message>
    <message id="LocalizarFechar">
        <source></source>
        <translation>Close</translation>
    </message>
    <message id="AcessZoomMais">
        <source></source>
        <translation>Larger console text</translation>
    </message>
    <message id="AcessZoomMenos">
        <source></source>
        <translation>Smaller console text</translation>
    </message>
    <message id="AcessConsole">
        <source></source>
        <translation>Device console</translation>
    </message>
    <message id="AcessSiteProduto">
        <source></source>
        <translation>Product site</translation>
    </message>
    <message id="AcessVideos">
        <source></source>
        <translation>Videos</translation>
    </message>
    <message id="AcessAtualizarPortas">
        <source></source>
        <translation>Refresh ports</translation>
    </message>
    <message id="MSG_PORTA_NAO_RESPONDE">
        <source></source>
        <translation>Device not found on selected COM PORT or not responding.<byte value="xd"/>
1. Make sure the BOX is connected with computer and iPhxne.<byte value="xd"/>
2. Check that BOX is selected in COM PORT correctly.<byte value="xd"/>
3. Make sure your iPhxne is turned on and in Purple mode.</translation>
    </message>
    <message id="MSG_PORTA_NAO_RESPONDE_TITULO">
        <source></source>
        <translation>Erro ao conectar / Error connecting / Error al conectar</translation>
    </message>
    <message id="MSG_PORTA_EM_USO">
        <source></source>
        <translation>Serial Communication Port ( %1 ) in use by another application.<byte value="xd"/>
<byte value="xd"/>
-&gt; Quit any other software that may be using the selected serial port<byte value="xd"/>
(JCx / iRepayr / Magic / Others...)and try again.</translation>
    </message>
    <message id="MSG_PORTA_EM_USO_TITULO">
        <source></source>
        <translation>Porta Serial em uso por outro software. Port Serial in use by another application.</translation>
    </message>
    <message id="MSG_PORTA_INVALIDA">
        <source></source>
        <translation>Serial Communication Port ( %1 ) invalid.<byte value="xd"/>
-&gt; Change USB port and try again.<byte value="xd"/>
-&gt; Update drivers</translation>
    </message>
    <message id="MSG_PORTA_INVALIDA_TITULO">
        <source></source>
        <translation>Porta inválida - Port invalid - Puerto inválido</translation>
    </message>
    <message id="MSG_INTERNET_GERAL">
        <source></source>
        <translation>Computer not connected to the internet.<byte value="xd"/>
<byte value="xd"/>
Internet connection is required for Pellmark Varda Quillon.</translation>
    </message>
    <message id="MSG_INTERNET_GERAL_TITULO">
        <source></source>
        <translation> Pellmark Varda Quillon - Connection error</translation>
    </message>
    <message id="MSG_FALHA_SERVER">
        <source></source>
        <translation>Could not communicate with server<byte value="xd"/>
<byte value="xd"/>
Main causes:<byte value="xd"/>
<byte value="xd"/>
1. Check that the version of Pellmark Varda is updated through our website %1<byte value="xd"/>
<byte value="xd"/>
2. If it is up to date, make sure your internet is working normally, without firewall or security software blocks.<byte value="xd"/>
<byte value="xd"/>
3. It may also happen that our server is currently overloaded.<byte value="xd"/>
<byte value="xd"/>
Please try again in a few moments or contact our technical support for more information.</translation>
    </message>
    <message id="MSG_FALHA_SERVER_TITULO">
        <source></source>
        <translation> Failed to communicate with server</translation>
    </message>
    <message id="TEMPO_OF">
        <source></source>
        <translation>Updated database!<byte value="xd"/>
Check the date of your computer!<byte value="xd"/>
And restart the system.</translation>
    </message>
    <message id="TEMPO_OF_TITULO">
        <source></source>
        <translation>Update!</translation>
    </message>
    <message id="SEM_PORTA">
        <source></source>
        <translation>Select a valid Serial Port<byte value="xd"/>
Check if the Serial Cable or BOX is connected to the Computer</translation>
    </message>
    <message id="SEM_PORTA_TITULO">
        <source></source>
        <translation>Invalid Serial Port</translation>
    </message>
</context>
</TS>
