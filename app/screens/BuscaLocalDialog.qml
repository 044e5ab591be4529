import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarvela

// The place search: suggestions as the user types; a tap hands the place back to the form
// through the search object the form created.
Dialog {
    id: dialogo

    property var busca: null

    function abrirCom(novaBusca) {
        busca = novaBusca
        campo.text = busca.texto
        open()
        campo.forceActiveFocus()
    }

    anchors.centerIn: parent
    width: Math.min(488, parent.width - 32)
    modal: true
    title: "Buscar local no Google Maps"

    Connections {
        target: dialogo.busca
        function onFechado() { dialogo.close() }
    }
    // Dismissal and "Cancelar" close with nothing.
    onClosed: if (busca) busca.cancelar()

    footer: DialogButtonBox {
        Button {
            text: "Cancelar"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }

    ColumnLayout {
        anchors.fill: parent
        implicitHeight: 420
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: campo
                placeholderText: "Nome do lugar ou endereço"
                onTextEdited: if (dialogo.busca) dialogo.busca.digitar(text)
                Layout.fillWidth: true
            }
            BusyIndicator {
                visible: dialogo.busca !== null && dialogo.busca.carregando
                running: visible
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
            }
        }

        Label {
            visible: dialogo.busca !== null && dialogo.busca.mensagem !== ""
            text: dialogo.busca ? dialogo.busca.mensagem : ""
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        ListView {
            clip: true
            model: dialogo.busca ? dialogo.busca.sugestoes : []
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                width: ListView.view.width
                onClicked: dialogo.busca.escolher(index)
                contentItem: ColumnLayout {
                    spacing: 2
                    Label { text: modelData.nome; elide: Text.ElideRight; Layout.fillWidth: true }
                    Label { text: modelData.descricao; opacity: 0.75; elide: Text.ElideRight; Layout.fillWidth: true }
                }
            }
        }
    }
}
