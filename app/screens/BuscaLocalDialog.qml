import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarvela

// The place search: suggestions as the user types; a tap hands the place back to the form
// through the search object the form created. "Cancelar" and dismissal close with nothing.
Dialogo {
    id: dialogo

    property var busca: null

    function abrirCom(novaBusca) {
        busca = novaBusca
        campo.text = busca.texto
        open()
        campo.forceActiveFocus()
    }

    title: "Buscar local no Google Maps"
    // A content area of 440 pixels, within the dialog's padding.
    larguraPreferida: 440 + leftPadding + rightPadding

    Connections {
        target: dialogo.busca
        function onFechado() { dialogo.close() }
    }
    onClosed: if (busca) busca.cancelar()

    contentItem: Item {
        implicitWidth: 440
        implicitHeight: 420

        ColumnLayout {
            anchors.fill: parent
            spacing: 8

            CampoTexto {
                id: campo
                objectName: "campoBusca"
                placeholderText: "Nome do lugar ou endereço"
                iconeInicial: "search"
                corFundo: Estilo.surfaceContainerHigh
                onTextEdited: if (dialogo.busca) dialogo.busca.digitar(text)
                Layout.fillWidth: true
                itemFinal: BusyIndicator {
                    objectName: "carregando"
                    width: 40
                    height: 40
                    padding: 12
                    visible: dialogo.busca !== null && dialogo.busca.carregando
                    running: visible
                    Material.accent: Estilo.primary
                }
            }

            // Under the field, the icon in line with the field's icon and the text with its text.
            RowLayout {
                visible: dialogo.busca !== null && dialogo.busca.mensagem !== ""
                spacing: 19
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.leftMargin: 15
                Icone {
                    nome: "info"
                    tamanho: 18
                    Layout.alignment: Qt.AlignTop
                }
                Text {
                    objectName: "mensagem"
                    text: dialogo.busca ? dialogo.busca.mensagem : ""
                    font: Estilo.bodyMedium
                    color: Estilo.sobreSurfaceVariant
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            ListView {
                id: lista
                objectName: "sugestoes"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: dialogo.busca ? dialogo.busca.sugestoes : []
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: -dialogo.leftPadding
                Layout.rightMargin: -dialogo.rightPadding
                ScrollBar.vertical: ScrollBar {}
                delegate: ItemLista {
                    required property var modelData
                    required property int index
                    objectName: "sugestao" + index
                    width: ListView.view.width
                    icone: "place"
                    titulo: modelData.nome
                    texto: modelData.descricao
                    linhasTexto: 2
                    clicavel: true
                    // The place icons line up with the search field's icon.
                    leftPadding: dialogo.leftPadding + 12
                    onClicked: dialogo.busca.escolher(index)
                }
            }
        }
    }

    botoes: [
        Botao {
            objectName: "cancelar"
            tipo: "texto"
            text: "Cancelar"
            onClicked: dialogo.close()
        }
    ]
}
