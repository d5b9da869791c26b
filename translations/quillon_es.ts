<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name></name>
    <message id="Porta COM">
        <source></source>
        <translation>Puerto Serial:</translation>
    </message>
    <message id="Tensões">
        <source></source>
        <translation>Tensiones</translation>
    </message>
    <message id="Porta COM de comunicação com o dispositivo">
        <source></source>
        <translation>Puerto Serial que se comunica con el dispositivo</translation>
    </message>
    <message id="Conectado">
        <source></source>
        <translation>Conectado</translation>
    </message>
    <message id="AnalisarOnline">
        <source></source>
        <translation>Analizar en línea</translation>
    </message>
    <message id="VersaoBeta">
        <source></source>
        <translation>Versión Beta</translation>
    </message>
    <message id="BaseDados">
        <source></source>
        <translation>Base de datos Quillon </translation>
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
        <translation>Acerca</translation>
    </message>
    <message id="Versão">
        <source></source>
        <translation>Versión</translation>
    </message>
    <message id="Desenvolvido por">
        <source></source>
        <translation>Desarrollado por</translation>
    </message>
    <message id="Soft_Reg">
        <source></source>
        <translation>Pellmark Varda® es una línea de productos registrada de Pellmark.</translation>
    </message>
    <message id="Autorais">
        <source></source>
        <translation>© Pellmark. Todos los derechos reservados.</translation>
    </message>
    <message id="Informações adicionais">
        <source></source>
        <translation>Informaciones adicionales:</translation>
    </message>
    <message id="MANUTENCAO_SERVER">
        <source></source>
        <translation>Estamos realizando mantenimiento en el servidor, pronto el sistema estará disponible nuevamente.</translation>
    </message>
    <message id="MSG_UPDATE_OBRIGATORIA">
        <source></source>
        <translation>Actualización obligatoria para seguir usando la aplicación</translation>
    </message>
    <message id="Atualização disponivel">
        <source></source>
        <translation>Nueva actualización disponible. Quieres actualizar ahora?</translation>
    </message>
    <message id="Manutenção">
        <source></source>
        <translation>Refacción</translation>
    </message>
    <message id="MSG_UPDATE_OBRIGATORIA_TITULO">
        <source></source>
        <translation>Actualización Obligatoria</translation>
    </message>
    <message id="Atualização">
        <source></source>
        <translation>Actualizar</translation>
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
        <translation>Seleccione</translation>
    </message>
    <message id="SelecioneModelo">
        <source></source>
        <translation>Seleccionar modelo de dispositivo</translation>
    </message>
    <message id="Limpar">
        <source></source>
        <translation>Limpiar</translation>
    </message>
    <message id="Encontrado">
        <source></source>
        <translation>Encontrado</translation>
    </message>
    <message id="Salvar">
        <source></source>
        <translation>Guardar</translation>
    </message>
    <message id="Iniciar">
        <source></source>
        <translation>Comienzo</translation>
    </message>
    <message id="Parar">
        <source></source>
        <translation>Finalizar</translation>
    </message>
    <message id="ArquivoSalvo">
        <source></source>
        <translation>Archivo guardado con éxito en el desktop</translation>
    </message>
    <message id="PossiveisFalhas">
        <source></source>
        <translation>Eventos y Posibles Fallas:</translation>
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
        <translation>Idiomas Disponibles</translation>
    </message>
    <message id="Processando">
        <source></source>
        <translation>Procesando datos...</translation>
    </message>
    <message id="Carregando">
        <source></source>
        <translation>Sistema de carga...</translation>
    </message>
    <message id="Idioma">
        <source></source>
        <translation>Idioma</translation>
    </message>
    <message id="INGLÊS">
        <source></source>
        <translation>INGLÉS</translation>
    </message>
    <message id="ESPANHOL">
        <source></source>
        <translation>ESPAÑOL</translation>
    </message>
    <message id="PORTUGUÊS">
        <source></source>
        <translation>PORTUGUÉS</translation>
    </message>
    <message id="InfoUsoConsole">
        <source></source>
        <translation>%1<byte value="xd"/>
<byte value="xd"/>
  CÓMO UTILIZAR:<byte value="xd"/>
<byte value="xd"/>
  1. CONECTAR A LA COMPUTADORA UN CABLE SERIE O CAJA QUE TENGA COMUNICACIÓN TIPO SERIE (EJEMPLO: P10, JCC2, JCC3, BBOX, iLAVANDER, MAGIC, ENTRE OTROS)<byte value="xd"/>
<byte value="xd"/>
  2. SELECCIONE EL PUERTO SERIE Y HAGA CLIC EN CONECTAR<byte value="xd"/>
<byte value="xd"/>
  3. CON EL IPHxNE APAGADO, SOLO AHORA CONECTELO AL PROGRAMADOR O AL CABLE SERIAL<byte value="xd"/>
<byte value="xd"/>
  4. SE MOSTRARÁ LA LECTURA DEL SECTOR QUILLON, EN POCAS LINEAS Y RÁPIDAMENTE<byte value="xd"/>
<byte value="xd"/>
  5. DESPUÉS DE LEER, HAGA CLIC EN &apos;GUARDAR ARCHIVO .TXT&apos;, IR AL SITIO WEB %2 Y ENVIAR EL ARCHIVO GUARDADO PARA EL ANÁLISIS DE PÁNICO DE QUILLON<byte value="xd"/>
<byte value="xd"/>
<byte value="xd"/>
  OBSERVACIONES:<byte value="xd"/>
<byte value="xd"/>
  FUNCIONA EN TODAS LAS LÍNEAS DE IPHxNES, INCLUSO EN LAS MÁS NUEVAS<byte value="xd"/>
<byte value="xd"/>
 (*P13*P12*P14 NO SON COMPATIBLES, PERO SE PUEDE UTILIZAR EL SISTEMA PROGRAMADOR PARA LEER Y ENVIAR LOS DATOS AL SITIO WEB %2)<byte value="xd"/>
<byte value="xd"/>
%1</translation>
    </message>
    <message id="AguardandoDevice">
        <source></source>
        <translation>  ESPERANDO POR EL DISPOSITIVO...</translation>
    </message>
    <message id="InfoUsoVideo">
        <source></source>
        <translation>Vídeo de demostración en Youtube! Haga Clic Aquí</translation>
    </message>
    <message id="FalhaSalvar">
        <source></source>
        <translation>No fue posible guardar el archivo de log en:</translation>
    </message>
    <message id="FalhaDiario">
        <source></source>
        <translation>Diario de la captura no disponible, la captura sigue solo en memoria: </translation>
    </message>
    <message id="Reconectado">
        <source></source>
        <translation>Reconectado en el puerto %1</translation>
    </message>
    <message id="Capturas">
        <source></source>
        <translation>Capturas</translation>
    </message>
    <message id="CapturasRecentes">
        <source></source>
        <translation>Capturas recientes</translation>
    </message>
    <message id="Início">
        <source></source>
        <translation>Inicio</translation>
    </message>
    <message id="Porta">
        <source></source>
        <translation>Puerto</translation>
    </message>
    <message id="Tamanho">
        <source></source>
        <translation>Tamaño</translation>
    </message>
    <message id="Salvo">
        <source></source>
        <translation>Guardado</translation>
    </message>
    <message id="Abrir">
        <source></source>
        <translation>Abrir</translation>
    </message>
    <message id="Sim">
        <source></source>
        <translation>Sí</translation>
    </message>
    <message id="Não">
        <source></source>
        <translation>No</translation>
    </message>
    <message id="DesconecteAntes">
        <source></source>
        <translation>Desconecte antes de abrir otra captura.</translation>
    </message>
    <message id="CapturaInterrompida">
        <source></source>
        <translation>Una captura de %1 en el puerto %2 (%3) no terminó normalmente. ¿Abrirla en la consola?</translation>
    </message>
    <message id="CapturaIlegivel">
        <source></source>
        <translation>No fue posible leer la captura del diario:</translation>
    </message>
    <message id="AbrindoCaptura">
        <source></source>
        <translation>Abriendo la captura de %1...</translation>
    </message>
    <message id="Cancelar">
        <source></source>
        <translation>Cancelar</translation>
    </message>
    <message id="CapturaMostrada">
        <source></source>
        <translation>Captura de %1, puerto %2</translation>
    </message>
    <message id="CapturaAoVivo">
        <source></source>
        <translation>Captura en vivo, puerto %1</translation>
    </message>
    <message id="CapturaParcial">
        <source></source>
        <translation> (parcial: %1 de %2)</translation>
    </message>
    <message id="CapturasNaoSalvas">
        <source></source>
        <translation>%1 capturas no guardadas ocupan %2, más de lo que guarda el diario (%3, %4 días): guárdelas o bórrelas.</translation>
    </message>
    <message id="Apagar">
        <source></source>
        <translation>Borrar</translation>
    </message>
    <message id="ApagarCaptura">
        <source></source>
        <translation>¿Borrar la captura de %1 en el puerto %2 (%3)?</translation>
    </message>
    <message id="NaoSalva">
        <source></source>
        <translation> No fue guardada.</translation>
    </message>
    <message id="CopiarRelatorio">
        <source></source>
        <translation>Copiar informe</translation>
    </message>
    <message id="Falhas">
        <source></source>
        <translation>Fallas</translation>
    </message>
    <message id="BaseAtualizada">
        <source></source>
        <translation>Base de datos de fallas actualizada: </translation>
    </message>
    <message id="BaseRecusada">
        <source></source>
        <translation>Base de datos de fallas recibida rechazada, la anterior sigue en uso: </translation>
    </message>
    <message id="RegraDesligada">
        <source></source>
        <translation>Regla de falla desactivada por tardar demasiado: </translation>
    </message>
    <message id="CopiaGrande">
        <source></source>
        <translation>La selección es demasiado grande para copiar. Use &quot;Guardar txt&quot; para llevar toda la captura.</translation>
    </message>
    <message id="NovasLinhas">
        <source></source>
        <translation>Nuevas líneas abajo</translation>
    </message>
    <message id="Localizar">
        <source></source>
        <translation>Buscar</translation>
    </message>
    <message id="LocalizarProximo">
        <source></source>
        <translation>Siguiente</translation>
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
        <translation>Sin resultados</translation>
    </message>
    <message id="LocalizarBuscando">
        <source></source>
        <translation>Buscando...</translation>
    </message>
    <message id="LocalizarMaiusculas">
        <source></source>
        <translation>Distinguir mayúsculas</translation>
    </message>
    <message id="LocalizarFechar">
        <source></source>
        <translation>Cerrar</translation>
    </message>
    <message id="AcessZoomMais">
        <source></source>
        <translation>Aumentar el texto de la consola</translation>
    </message>
    <message id="AcessZoomMenos">
        <source></source>
        <translation>Reducir el texto de la consola</translation>
    </message>
    <message id="AcessConsole">
        <source></source>
        <translation>Consola del dispositivo</translation>
    </message>
    <message id="AcessSiteProduto">
        <source></source>
        <translation>Sitio del producto</translation>
    </message>
    <message id="AcessVideos">
        <source></source>
        <translation>Videos</translation>
    </message>
    <message id="AcessAtualizarPortas">
        <source></source>
        <translation>Actualizar puertos</translation>
    </message>
    <message id="MSG_PORTA_NAO_RESPONDE">
        <source></source>
        <translation>Dispositivo no encontrado en el PUERTO COM seleccionado o no responde.<byte value="xd"/>
1. Asegúrese de que la BOX esté conectada con la computadora y el iPhxne.<byte value="xd"/>
2. Compruebe que BOX está seleccionado en COM PORT correctamente.<byte value="xd"/>
3. Asegúrate de que tu iPhxne esté encendido y en modo Púrpura.</translation>
    </message>
    <message id="MSG_PORTA_NAO_RESPONDE_TITULO">
        <source></source>
        <translation>Erro ao conectar / Error connecting / Error al conectar</translation>
    </message>
    <message id="MSG_PORTA_EM_USO">
        <source></source>
        <translation>Puerto de comunicación serie ( %1 ) en uso por otra aplicación.<byte value="xd"/>
<byte value="xd"/>
-&gt; Salga de cualquier otro software que pueda estar usando el puerto serie seleccionado<byte value="xd"/>
(JCx / iRepayr / Magic / Otros...) y inténtelo de nuevo.</translation>
    </message>
    <message id="MSG_PORTA_EM_USO_TITULO">
        <source></source>
        <translation>Porta Serial em uso por outro software. Port Serial in use by another application.</translation>
    </message>
    <message id="MSG_PORTA_INVALIDA">
        <source></source>
        <translation>Puerto de comunicación Serie ( %1 ) inválido.<byte value="xd"/>
-&gt; Cambie el puerto USB y vuelva a intentarlo.<byte value="xd"/>
-&gt; Actualizar el controladores Drivers</translation>
    </message>
    <message id="MSG_PORTA_INVALIDA_TITULO">
        <source></source>
        <translation>Porta inválida - Port invalid - Puerto inválido</translation>
    </message>
    <message id="MSG_INTERNET_GERAL">
        <source></source>
        <translation>Computadora no conectada a Internet.<byte value="xd"/>
<byte value="xd"/>
Se requiere conexión a Internet para Pellmark Varda Quillon.</translation>
    </message>
    <message id="MSG_INTERNET_GERAL_TITULO">
        <source></source>
        <translation> Pellmark Varda Quillon - Error de conexión</translation>
    </message>
    <message id="MSG_FALHA_SERVER">
        <source></source>
        <translation>No se pudo comunicar con el servidor<byte value="xd"/>
<byte value="xd"/>
Causas principales:<byte value="xd"/>
<byte value="xd"/>
1. Verifique que la versión de Pellmark Varda esté actualizada a través de nuestro sitio web %1<byte value="xd"/>
<byte value="xd"/>
2. Si está actualizado, asegúrese de que su Internet funcione normalmente, sin firewall ni bloqueos de software de seguridad<byte value="xd"/>
<byte value="xd"/>
3. También puede suceder que nuestro servidor esté actualmente sobrecargado<byte value="xd"/>
<byte value="xd"/>
Vuelva a intentarlo en unos momentos o comuníquese con nuestro soporte técnico para obtener más información.</translation>
    </message>
    <message id="MSG_FALHA_SERVER_TITULO">
        <source></source>
        <translation>Error al comunicarse con el servidor</translation>
    </message>
    <message id="TEMPO_OF">
        <source></source>
        <translation>Base de datos actualizada!<byte value="xd"/>
Verifique la fecha de su computadora!<byte value="xd"/>
Y reinicie el sistema.</translation>
    </message>
    <message id="TEMPO_OF_TITULO">
        <source></source>
        <translation>Update!</translation>
    </message>
    <message id="SEM_PORTA">
        <source></source>
        <translation>Seleccione un Puerto Serie válido<byte value="xd"/>
Verifique si el Cable Serial o BOX está conectado a la Computadora</translation>
    </message>
    <message id="SEM_PORTA_TITULO">
        <source></source>
        <translation>Puerto Serie no válido</translation>
    </message>
</context>
</TS>
