import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvela

// Basic dialog of Material Design 3: extra-large corners on surface container
// high, headline title, content, and the actions at the bottom right.
// botoes: the action buttons (usually Botao of tipo "texto" and "preenchido").
Dialog {
    id: dialogo

    property alias botoes: linhaBotoes.data
    // Basic dialogs are 280 to 560 pixels wide; pickers ask for their own width.
    property real larguraPreferida: 560

    parent: Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: parent
    width: parent ? Math.max(280, Math.min(larguraPreferida, parent.width - 48)) : larguraPreferida
    padding: 24
    topPadding: title.length > 0 ? 16 : 24
    bottomPadding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Estilo.comOpacidade(Estilo.scrim, 0.32) }

    background: Rectangle {
        radius: Estilo.cantoExtraGrande
        color: Estilo.surfaceContainerHigh
        Sombra { nivel: 3 }
    }
    header: Item {
        visible: dialogo.title.length > 0
        implicitHeight: visible ? textoTitulo.implicitHeight + 24 : 0
        Text {
            id: textoTitulo
            x: 24
            y: 24
            width: parent.width - 48
            text: dialogo.title
            font: Estilo.headlineSmall
            color: Estilo.sobreSurface
            wrapMode: Text.Wrap
        }
    }
    footer: Item {
        implicitHeight: linhaBotoes.implicitHeight + 24
        RowLayout {
            id: linhaBotoes
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            spacing: 8
        }
    }
}
