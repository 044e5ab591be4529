import QtQuick
import QtQuick.Templates as T
import Tarvela

// Extended floating action button: the brand colour with white content, an
// icon and a label. Without a label it is the plain 56 × 56 button.
T.Button {
    id: botao

    property string icone: "add"

    implicitWidth: text.length > 0 ? Math.max(80, implicitContentWidth + leftPadding + rightPadding) : 56
    implicitHeight: 56
    leftPadding: text.length > 0 ? 16 : 16
    rightPadding: text.length > 0 ? 20 : 16
    spacing: 12
    font: Estilo.labelLarge
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    contentItem: Item {
        implicitWidth: linha.implicitWidth
        implicitHeight: 24
        Row {
            id: linha
            anchors.centerIn: parent
            spacing: botao.spacing
            Icone { nome: botao.icone; cor: Estilo.frenteBotaoFlutuante }
            Text {
                visible: botao.text.length > 0
                text: botao.text
                font: botao.font
                color: Estilo.frenteBotaoFlutuante
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        radius: Estilo.cantoGrande
        color: Estilo.fundoBotaoFlutuante
        Sombra { nivel: botao.hovered ? 3 : 2 }
        CamadaEstado { controle: botao; corConteudo: Estilo.frenteBotaoFlutuante }
    }
}
