import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Tarvela

// Outlined multi-line text field of Material Design 3, the companion of
// CampoTexto: at least `linhas` lines high and growing with its text, the
// label floating onto the outline, an optional leading icon beside the first
// line and a supporting line under it. A right click opens the pt_BR edit menu.
T.TextArea {
    id: campo

    property string rotulo
    property string apoio
    property string iconeInicial: ""
    property int linhas: 3
    // The colour behind the field, which the floating label's gap shows.
    property color corFundo: Estilo.surface

    readonly property bool _flutuante: activeFocus || text.length > 0 || preeditText.length > 0
    readonly property real _alturaCaixa: Math.max(linhas * 24, contentHeight) + topPadding + 16

    implicitWidth: 280
    implicitHeight: _alturaCaixa + (linhaApoio.visible ? linhaApoio.implicitHeight + 4 : 0)
    topPadding: 16
    bottomPadding: 16 + (linhaApoio.visible ? linhaApoio.implicitHeight + 4 : 0)
    leftPadding: iconeInicial.length > 0 ? 52 : 16
    rightPadding: 16
    font: Estilo.bodyLarge
    color: enabled ? Estilo.sobreSurface : Estilo.comOpacidade(Estilo.sobreSurface, 0.38)
    selectionColor: Estilo.comOpacidade(Estilo.primary, 0.4)
    selectedTextColor: Estilo.sobreSurface
    wrapMode: TextEdit.Wrap
    selectByMouse: true
    hoverEnabled: true
    Accessible.name: rotulo
    Accessible.description: apoio

    background: Item {
        implicitHeight: campo._alturaCaixa
        Rectangle {
            width: parent.width
            height: campo._alturaCaixa
            radius: Estilo.cantoExtraPequeno
            color: "transparent"
            border.width: campo.activeFocus ? 2 : 1
            border.color: !campo.enabled ? Estilo.comOpacidade(Estilo.sobreSurface, 0.12)
                        : campo.activeFocus ? Estilo.primary
                        : campo.hovered ? Estilo.sobreSurface : Estilo.outline
        }
        // The label floating on the outline cuts a gap in it.
        Rectangle {
            visible: campo._flutuante && campo.rotulo.length > 0
            x: 12
            y: 0
            width: rotuloFlutuante.implicitWidth + 8
            height: 3
            color: campo.corFundo
        }
        Icone {
            visible: campo.iconeInicial.length > 0
            nome: campo.iconeInicial
            x: 12
            y: 16
        }
        Text {
            id: rotuloFlutuante
            text: campo.rotulo
            x: campo._flutuante ? 16 : campo.leftPadding
            y: campo._flutuante ? -height / 2 : 16
            font.family: Estilo.familia
            font.pixelSize: campo._flutuante ? 12 : 16
            color: !campo.enabled ? Estilo.comOpacidade(Estilo.sobreSurface, 0.38)
                 : campo.activeFocus ? Estilo.primary : Estilo.sobreSurfaceVariant
            Behavior on y { NumberAnimation { duration: 120 } }
            Behavior on font.pixelSize { NumberAnimation { duration: 120 } }
        }
        Text {
            id: linhaApoio
            visible: campo.apoio.length > 0
            text: campo.apoio
            y: campo._alturaCaixa + 4
            x: 16
            width: parent.width - 32
            wrapMode: Text.Wrap
            font: Estilo.bodySmall
            color: Estilo.sobreSurfaceVariant
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onClicked: mouse => {
            campo.forceActiveFocus()
            menu.popup()
        }
    }

    Menu {
        id: menu
        Material.background: Estilo.surfaceContainer
        Material.foreground: Estilo.sobreSurface
        MenuItem { text: "Recortar"; enabled: !campo.readOnly && campo.selectedText.length > 0; onTriggered: campo.cut() }
        MenuItem { text: "Copiar"; enabled: campo.selectedText.length > 0; onTriggered: campo.copy() }
        MenuItem { text: "Colar"; enabled: !campo.readOnly && campo.canPaste; onTriggered: campo.paste() }
        MenuItem { text: "Selecionar tudo"; enabled: campo.text.length > 0; onTriggered: campo.selectAll() }
    }
}
