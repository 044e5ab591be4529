import QtQuick
import QtQuick.Controls
import Tarvela

// Modal bottom sheet of Material Design 3: slides up from the bottom edge,
// at most 640 pixels wide, with a drag handle; the scrim, a tap outside it or
// Escape dismisses it. Its children are laid out top to bottom, stretched to
// the sheet's width.
Popup {
    id: folha

    default property alias conteudo: coluna.data
    property real larguraMaxima: 640
    // How far below its resting place the sheet is while it slides in or out.
    property real deslocamento: 0

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, larguraMaxima) : larguraMaxima
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height + deslocamento : 0
    height: parent ? Math.min(implicitHeight, parent.height - 56) : implicitHeight
    padding: 0
    topPadding: 0

    Overlay.modal: Rectangle { color: Estilo.comOpacidade(Estilo.scrim, 0.32) }

    enter: Transition {
        NumberAnimation { property: "deslocamento"; from: folha.height; to: 0; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "deslocamento"; from: 0; to: folha.height; duration: 200; easing.type: Easing.InCubic }
    }

    background: Item {
        // Only the top corners are rounded.
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + Estilo.cantoExtraGrande
            radius: Estilo.cantoExtraGrande
            color: Estilo.surfaceContainerLow
        }
    }

    contentItem: Flickable {
        implicitHeight: coluna.y + coluna.implicitHeight + 24
        contentHeight: coluna.y + coluna.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Rectangle {
            id: alca
            width: 32
            height: 4
            radius: 2
            y: 22
            anchors.horizontalCenter: parent.horizontalCenter
            color: Estilo.sobreSurfaceVariant
            opacity: 0.4
            Accessible.ignored: true
        }
        Column {
            id: coluna
            y: alca.y + alca.height + 22
            x: 24
            width: parent.width - 48
            spacing: 12
            onChildrenChanged: {
                for (let i = 0; i < children.length; ++i)
                    children[i].width = Qt.binding(() => coluna.width)
            }
        }
    }
}
