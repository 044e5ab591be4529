import QtQuick
import Tarvela

Palco {
    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 20
        CampoSelecao { width: Math.min(400, parent.width); rotulo: "Início"; iconeInicial: "play_arrow"; iconeFinal: "edit_calendar"; text: "14/06/2025 às 20:00" }
        AreaTexto { width: Math.min(400, parent.width); rotulo: "Observações (opcional)"; iconeInicial: "notes"; text: "Levar crachás e rádios.\nChegar uma hora antes." }
        AreaTexto { width: Math.min(400, parent.width); rotulo: "Observações (opcional)"; iconeInicial: "notes" }
        CampoTexto { width: Math.min(400, parent.width); iconeInicial: "search"; placeholderText: "Nome do lugar ou endereço" }
        MenuSuspenso {
            id: suspenso
            width: Math.min(400, parent.width)
            rotulo: "Coordenador do evento"
            iconeInicial: "manage_accounts"
            apoio: "Terá acesso ao checklist deste evento"
            opcoes: ["Nenhum", "Ana Lima", "bia@site.com"]
            indiceAtual: 1
            Component.onCompleted: Qt.callLater(() => suspenso.acionado())
        }
    }
}
