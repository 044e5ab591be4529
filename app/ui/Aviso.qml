import QtQuick
import QtQuick.Controls
import Tarvela

// Snack-bar messages: each shown for 4 seconds at the bottom of the window,
// one after the other in the order they were asked for. A screen keeps one
// Aviso and calls mostrar(texto) (its _aviso).
Popup {
    id: aviso

    readonly property int duracao: 4000
    // Space kept free under the message (a navigation bar, for instance).
    property real margemInferior: 0
    readonly property string textoAtual: _atual
    property string _atual: ""
    property var _fila: []

    function mostrar(texto) {
        _fila = _fila.concat([texto])
        if (!visible)
            _proximo()
    }
    function _proximo() {
        if (_fila.length === 0)
            return
        _atual = _fila[0]
        _fila = _fila.slice(1)
        open()
        relogio.restart()
    }

    parent: Overlay.overlay
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    width: parent ? Math.min(parent.width - 2 * Estilo.margem, Math.max(344, implicitContentWidth + leftPadding + rightPadding)) : 344
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - Estilo.margem - margemInferior : 0
    leftPadding: 16
    rightPadding: 16
    topPadding: 14
    bottomPadding: 14

    contentItem: Text {
        text: aviso._atual
        font: Estilo.bodyMedium
        color: Estilo.sobreInverseSurface
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Estilo.cantoExtraPequeno
        color: Estilo.inverseSurface
        Sombra { nivel: 3 }
    }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 75 } }

    onClosed: _proximo()

    Timer {
        id: relogio
        interval: aviso.duracao
        onTriggered: aviso.close()
    }
}
