import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarvela

// Menu of Material Design 3: on surface container with small corners and
// elevation 2, one entry per option, with an optional leading icon.
// opcoes: a list of texts or of {texto, icone}; marcada: the index of the
// entry shown as the current one (a dropdown's value), -1 for none.
// Choosing an entry emits escolhida(indice) and closes the menu.
Menu {
    id: menu

    property var opcoes: []
    property int marcada: -1

    signal escolhida(int indice)

    topPadding: 8
    bottomPadding: 8
    Material.theme: Estilo.escuro ? Material.Dark : Material.Light
    Material.background: Estilo.surfaceContainer
    Material.foreground: Estilo.sobreSurface
    Material.accent: Estilo.primary

    background: Rectangle {
        implicitWidth: 200
        radius: Estilo.cantoExtraPequeno
        color: Estilo.surfaceContainer
        Sombra { nivel: 2 }
    }

    Repeater {
        model: menu.opcoes
        delegate: MenuItem {
            id: entrada
            required property var modelData
            required property int index
            readonly property string texto: typeof modelData === "string" ? modelData : modelData.texto
            readonly property string icone: typeof modelData === "string" ? "" : (modelData.icone || "")
            readonly property bool atual: index === menu.marcada

            objectName: "opcao" + index
            text: texto
            width: menu.availableWidth
            implicitHeight: 48
            leftPadding: 12
            rightPadding: 12
            font: Estilo.bodyLarge
            onTriggered: menu.escolhida(index)

            contentItem: Row {
                spacing: 12
                Icone {
                    visible: entrada.icone.length > 0
                    nome: entrada.icone
                    cor: Estilo.sobreSurfaceVariant
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: entrada.texto
                    font: entrada.font
                    color: entrada.atual ? Estilo.sobreSecondaryContainer : Estilo.sobreSurface
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, entrada.availableWidth - (entrada.icone.length > 0 ? 36 : 0))
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            background: Rectangle {
                color: entrada.atual ? Estilo.secondaryContainer : "transparent"
                Rectangle {
                    anchors.fill: parent
                    color: Estilo.sobreSurface
                    opacity: entrada.down ? Estilo.camadaPressao
                           : entrada.highlighted || entrada.hovered ? Estilo.camadaHover : 0
                }
            }
        }
    }
}
