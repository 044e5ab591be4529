import QtQuick
import Tarvela

Palco {
    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        Text { text: "Escolha única"; font: Estilo.titleSmall; color: Estilo.sobreSurface }
        GrupoChips { width: parent.width; opcoes: ["Todos", "Pendentes", "Confirmados", "Recusados"]; selecionados: [1] }
        Text { text: "Escolha múltipla"; font: Estilo.titleSmall; color: Estilo.sobreSurface }
        GrupoChips { width: parent.width; multipla: true; opcoes: ["Garçom", "Segurança", "Recepção", "Copa"]; selecionados: [0, 2] }
        Chip { text: "Inativo"; checkable: false }
        Text { text: "Botão segmentado"; font: Estilo.titleSmall; color: Estilo.sobreSurface }
        BotaoSegmentado { width: Math.min(360, parent.width); opcoes: ["Entrada", "Saída"]; selecionados: [0] }
        BotaoSegmentado { width: Math.min(360, parent.width); opcoes: ["Dia", "Semana", "Mês"]; multipla: true; selecionados: [1, 2] }
    }
}
