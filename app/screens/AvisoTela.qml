import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The screens' snack-bar message: shown for 4 seconds at the bottom of the page.
Popup {
    id: aviso

    function mostrar(mensagem) {
        texto.text = mensagem
        open()
        relogio.restart()
    }

    x: (parent.width - width) / 2
    y: parent.height - height - 16
    width: Math.min(560, parent.width - 32)
    padding: 14
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        radius: 4
        color: Material.theme === Material.Dark ? "#F2F1EC" : "#30302E"
    }

    contentItem: Label {
        id: texto
        wrapMode: Text.Wrap
        color: Material.theme === Material.Dark ? "#1F1F1D" : "#F2F1EC"
    }

    Timer {
        id: relogio
        interval: 4000
        onTriggered: aviso.close()
    }
}
