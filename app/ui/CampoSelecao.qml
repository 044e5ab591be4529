import QtQuick
import Tarvela

// A field whose value is chosen elsewhere (a menu, a picker): it looks like an
// outlined text field with its label, value, leading icon and supporting
// line, cannot be typed into, and emits acionado() on a tap or on Enter,
// Space or the down arrow. iconeFinal marks what opens ("arrow_drop_down" for
// a dropdown, "edit_calendar" for a date).
CampoTexto {
    id: campo

    property string iconeFinal: "arrow_drop_down"

    signal acionado()

    readOnly: true
    selectByMouse: false
    cursorDelegate: Component { Item {} }
    Accessible.role: Accessible.ComboBox

    itemFinal: Item {
        width: 40
        height: 40
        Icone {
            anchors.centerIn: parent
            nome: campo.iconeFinal
            cor: campo.erro.length > 0 ? Estilo.error : Estilo.sobreSurfaceVariant
        }
    }

    Keys.onReturnPressed: acionado()
    Keys.onEnterPressed: acionado()
    Keys.onSpacePressed: acionado()
    Keys.onDownPressed: acionado()

    MouseArea {
        width: parent.width
        height: Estilo.alturaCampo
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            campo.forceActiveFocus()
            campo.acionado()
        }
    }
}
