import QtQuick
import QtQuick.Layouts
import Tarvela

// A screen's whole-page message, centred in its parent: an icon over a text (an empty list,
// a failure). Children given to it (e.g. a button) follow under the text.
ColumnLayout {
    id: mensagem

    property string icone
    property string texto
    // A failure: the icon in the error colour.
    property bool erro: false

    anchors.centerIn: parent
    width: Math.min(480, parent.width - 2 * Estilo.margem)
    spacing: Estilo.margem

    Icone {
        nome: mensagem.icone
        preenchido: false
        tamanho: 48
        cor: mensagem.erro ? Estilo.error : Estilo.sobreSurfaceVariant
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 48
        Layout.preferredHeight: 48
    }
    Text {
        text: mensagem.texto
        font: Estilo.bodyLarge
        color: Estilo.sobreSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
