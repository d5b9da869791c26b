<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="xx">
<context>
    <name></name>
    <message id="Conectar">
        <source></source>
        <translation>[[Conectar]]</translation>
    </message>
    <message id="BaseDados">
        <source></source>
        <translation>[[Base de Dados Quillon]] </translation>
    </message>
    <message id="InfoUsoConsole">
        <source></source>
        <translation>%1<byte value="xd"/>
[[COMO USAR: %2]]<byte value="xd"/>
%1</translation>
    </message>
    <message id="MSG_FALHA_SERVER">
        <source></source>
        <translation>[[Sem servidor: %1]]</translation>
    </message>
    <message id="MSG_FALHA_SERVER_TITULO">
        <source></source>
        <translation>[[Falha]]</translation>
    </message>
</context>
</TS>
