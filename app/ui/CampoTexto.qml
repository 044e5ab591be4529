import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Tarvela

// Outlined text field of Material Design 3: the label sits in the field and
// floats onto the outline when the field has focus or text; a supporting or
// error line under it (linhasApoio lines at most, when above 0); optional
// leading icon and trailing item; the placeholder text shows in an empty field
// that has no label, or whose label has floated. A right click opens the pt_BR
// edit menu.
T.TextField {
    id: campo

    property string rotulo
    property string apoio
    property string erro
    property string iconeInicial: ""
    property int linhasApoio: 0
    property Item itemFinal: null
    // The colour behind the field, which the floating label's gap shows.
    property color corFundo: Estilo.surface

    readonly property bool _flutuante: activeFocus || text.length > 0 || preeditText.length > 0
    readonly property color _corDestaque: erro.length > 0 ? Estilo.error : Estilo.primary

    implicitWidth: 280
    implicitHeight: Estilo.alturaCampo + (linhaApoio.visible ? linhaApoio.implicitHeight + 4 : 0)
    topPadding: 16
    bottomPadding: 16 + (linhaApoio.visible ? linhaApoio.implicitHeight + 4 : 0)
    leftPadding: iconeInicial.length > 0 ? 52 : 16
    rightPadding: itemFinal ? 52 : 16
    font: Estilo.bodyLarge
    color: enabled ? Estilo.sobreSurface : Estilo.comOpacidade(Estilo.sobreSurface, 0.38)
    selectionColor: Estilo.comOpacidade(Estilo.primary, 0.4)
    selectedTextColor: Estilo.sobreSurface
    placeholderTextColor: Estilo.sobreSurfaceVariant
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    hoverEnabled: true
    Accessible.name: rotulo
    Accessible.description: erro.length > 0 ? erro : apoio

    onItemFinalChanged: if (itemFinal) {
        itemFinal.parent = campo
        itemFinal.anchors.right = campo.right
        itemFinal.anchors.rightMargin = 4
        itemFinal.y = Qt.binding(() => (Estilo.alturaCampo - itemFinal.height) / 2)
    }

    background: Item {
        implicitHeight: Estilo.alturaCampo
        Rectangle {
            id: contorno
            width: parent.width
            height: Estilo.alturaCampo
            radius: Estilo.cantoExtraPequeno
            color: "transparent"
            border.width: campo.activeFocus ? 2 : 1
            border.color: !campo.enabled ? Estilo.comOpacidade(Estilo.sobreSurface, 0.12)
                        : campo.erro.length > 0 ? Estilo.error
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
            y: (Estilo.alturaCampo - height) / 2
            cor: campo.erro.length > 0 ? Estilo.error : Estilo.sobreSurfaceVariant
        }
        Text {
            id: rotuloFlutuante
            text: campo.rotulo
            x: campo._flutuante ? 16 : campo.leftPadding
            y: campo._flutuante ? -height / 2 : (Estilo.alturaCampo - height) / 2
            font.family: Estilo.familia
            font.pixelSize: campo._flutuante ? 12 : 16
            color: !campo.enabled ? Estilo.comOpacidade(Estilo.sobreSurface, 0.38)
                 : campo.erro.length > 0 ? Estilo.error
                 : campo.activeFocus ? Estilo.primary : Estilo.sobreSurfaceVariant
            Behavior on y { NumberAnimation { duration: 120 } }
            Behavior on font.pixelSize { NumberAnimation { duration: 120 } }
        }
        Text {
            visible: campo.text.length === 0 && campo.preeditText.length === 0
                     && campo.placeholderText.length > 0 && (campo.rotulo.length === 0 || campo._flutuante)
            text: campo.placeholderText
            x: campo.leftPadding
            width: parent.width - campo.leftPadding - campo.rightPadding
            height: Estilo.alturaCampo
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font: campo.font
            color: campo.placeholderTextColor
        }
        Text {
            id: linhaApoio
            visible: campo.erro.length > 0 || campo.apoio.length > 0
            text: campo.erro.length > 0 ? campo.erro : campo.apoio
            y: Estilo.alturaCampo + 4
            x: 16
            width: parent.width - 32
            wrapMode: Text.Wrap
            maximumLineCount: campo.linhasApoio > 0 ? campo.linhasApoio : 1000
            elide: Text.ElideRight
            font: Estilo.bodySmall
            color: campo.erro.length > 0 ? Estilo.error : Estilo.sobreSurfaceVariant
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
        MenuItem { text: "Recortar"; enabled: !campo.readOnly && campo.selectedText.length > 0 && campo.echoMode === TextInput.Normal; onTriggered: campo.cut() }
        MenuItem { text: "Copiar"; enabled: campo.selectedText.length > 0 && campo.echoMode === TextInput.Normal; onTriggered: campo.copy() }
        MenuItem { text: "Colar"; enabled: !campo.readOnly && campo.canPaste; onTriggered: campo.paste() }
        MenuItem { text: "Selecionar tudo"; enabled: campo.text.length > 0; onTriggered: campo.selectAll() }
    }
}
