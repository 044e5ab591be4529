import QtQuick
import Tarvela

// Small top app bar: optional navigation icon, title, actions at the right.
// On the surface colour with the on-surface content; raised to elevation 1
// (a shadow, no tint) while content scrolls under it.
Rectangle {
    id: barra

    property string titulo
    property bool elevada: false
    // Material name of a leading navigation icon ("arrow_back"); none when empty.
    property string iconeNavegacao: ""
    property string dicaNavegacao: "Voltar"
    default property alias acoes: linhaAcoes.data

    signal navegar()

    implicitHeight: Estilo.alturaBarraApp
    implicitWidth: 360
    color: Estilo.surface
    z: 1

    BotaoIcone {
        id: navegacao
        visible: barra.iconeNavegacao.length > 0
        icone: barra.iconeNavegacao.length > 0 ? barra.iconeNavegacao : "arrow_back"
        dica: barra.dicaNavegacao
        corIcone: Estilo.sobreSurface
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        onClicked: barra.navegar()
    }

    Text {
        id: textoTitulo
        text: barra.titulo
        font: Estilo.titleLarge
        color: Estilo.sobreSurface
        elide: Text.ElideRight
        anchors.left: navegacao.visible ? navegacao.right : parent.left
        anchors.leftMargin: navegacao.visible ? 4 : 16
        anchors.right: linhaAcoes.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
    }

    Row {
        id: linhaAcoes
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
    }

    // Elevation 1 when content is under the bar.
    Rectangle {
        anchors.top: parent.bottom
        width: parent.width
        height: 3
        visible: barra.elevada
        gradient: Gradient {
            GradientStop { position: 0; color: Estilo.comOpacidade(Estilo.shadow, Estilo.escuro ? 0.35 : 0.12) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
