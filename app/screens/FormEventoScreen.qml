import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarvela

// Creating (no event given) or editing an event. Leaving by the back action discards the
// changes; a successful save closes the page.
Page {
    id: pagina

    property var evento: null

    FormEventoScreenLogica {
        id: logica
        evento: pagina.evento
        onAviso: (mensagem) => aviso.mostrar(mensagem)
        onFechar: {
            if (pagina.StackView.view && pagina.StackView.view.currentItem === pagina)
                pagina.StackView.view.pop()
        }
    }

    header: ToolBar {
        Material.background: pagina.Material.backgroundColor
        Material.foreground: pagina.Material.foreground
        RowLayout {
            anchors.fill: parent
            ToolButton {
                text: "‹"
                font.pixelSize: 24
                ToolTip.text: "Voltar"
                ToolTip.visible: hovered
                onClicked: pagina.StackView.view.pop()
            }
            Label {
                text: logica.titulo
                font.pixelSize: 22
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    Flickable {
        id: rolagem
        anchors.fill: parent
        contentHeight: coluna.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: coluna
            width: Math.min(640, rolagem.width - 32)
            x: (rolagem.width - width) / 2
            spacing: 12

            Item { Layout.preferredHeight: 8 }

            Label { text: "Nome do evento"; opacity: 0.75; font.pixelSize: 12 }
            TextField {
                placeholderText: "Nome do evento"
                text: logica.nome
                onTextEdited: logica.nome = text
                Layout.fillWidth: true
            }
            Label {
                visible: logica.erroNome !== ""
                text: logica.erroNome
                color: Material.color(Material.Red)
            }

            Label { text: "Local do evento"; opacity: 0.75; font.pixelSize: 12 }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: campoLocal
                    placeholderText: "Local do evento"
                    text: logica.local
                    // Only what the user types turns a picked place back into free text.
                    onTextEdited: logica.digitarLocal(text)
                    Layout.fillWidth: true
                }
                ToolButton {
                    text: "Buscar"
                    ToolTip.text: "Buscar no Google Maps"
                    ToolTip.visible: hovered
                    onClicked: busca.abrirCom(logica.buscarLocal())
                }
            }
            Label {
                visible: logica.endereco !== ""
                text: logica.endereco
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                opacity: 0.75
                Layout.fillWidth: true
            }
            Label {
                visible: logica.erroLocal !== ""
                text: logica.erroLocal
                color: Material.color(Material.Red)
            }

            ItemDelegate {
                Layout.fillWidth: true
                onClicked: seletor.escolher(logica.inicio, true)
                contentItem: ColumnLayout {
                    spacing: 2
                    Label { text: "Início"; font.pixelSize: 16 }
                    Label { text: logica.inicioTexto; opacity: 0.75 }
                }
            }

            ItemDelegate {
                Layout.fillWidth: true
                onClicked: seletor.escolher(logica.termino, false)
                contentItem: ColumnLayout {
                    spacing: 2
                    Label { text: "Término"; font.pixelSize: 16 }
                    Label { text: logica.terminoTexto; opacity: 0.75 }
                }
            }

            Label { text: "Quantidade de profissionais necessários"; opacity: 0.75; font.pixelSize: 12 }
            TextField {
                placeholderText: "Quantidade de profissionais necessários"
                inputMethodHints: Qt.ImhDigitsOnly
                text: logica.qtd
                onTextEdited: logica.qtd = text
                Layout.fillWidth: true
            }
            Label {
                visible: logica.erroQtd !== ""
                text: logica.erroQtd
                color: Material.color(Material.Red)
            }

            Label { text: "Coordenador do evento"; opacity: 0.75 }
            // Created anew when the profile list arrives, so that its shown value is worked
            // out again.
            Repeater {
                model: [logica.chaveCoordenador]
                delegate: ComboBox {
                    Layout.fillWidth: true
                    model: logica.opcoesCoordenador
                    textRole: "rotulo"
                    currentIndex: logica.indiceCoordenador
                    onActivated: (indice) => logica.escolherCoordenador(indice)
                }
            }
            Label {
                text: "Terá acesso ao checklist deste evento"
                opacity: 0.75
                font.pixelSize: 12
            }

            Label { text: "Observações (opcional)"; opacity: 0.75; font.pixelSize: 12 }
            TextArea {
                placeholderText: "Observações (opcional)"
                text: logica.obs
                onTextChanged: if (text !== logica.obs) logica.obs = text
                wrapMode: TextEdit.Wrap
                Layout.fillWidth: true
                Layout.preferredHeight: 96
            }

            Button {
                text: logica.textoSalvar
                highlighted: true
                enabled: !logica.salvando
                onClicked: logica.salvar()
                Layout.fillWidth: true
            }

            Item { Layout.preferredHeight: 16 }
        }
    }

    // Date and time, typed in pt_BR form; the start keeps the event's length.
    Dialog {
        id: seletor

        property bool paraInicio: true

        function escolher(atual, inicio) {
            paraInicio = inicio
            campoData.text = logica.textoData(atual)
            campoHora.text = logica.textoHora(atual)
            erroSeletor.text = ""
            open()
        }

        anchors.centerIn: parent
        width: Math.min(360, pagina.width - 48)
        modal: true
        title: paraInicio ? "Início" : "Término"
        standardButtons: Dialog.Cancel | Dialog.Ok

        ColumnLayout {
            width: parent.width
            TextField { id: campoData; placeholderText: "Data (dd/mm/aaaa)"; Layout.fillWidth: true }
            TextField { id: campoHora; placeholderText: "Hora (hh:mm)"; Layout.fillWidth: true }
            Label {
                id: erroSeletor
                visible: text !== ""
                color: Material.color(Material.Red)
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        onAccepted: {
            const valor = logica.lerDataHora(campoData.text, campoHora.text)
            if (valor === null) {
                erroSeletor.text = "Data ou hora inválida: use dd/mm/aaaa entre 2020 e 2100 e hh:mm."
                open()
                return
            }
            if (paraInicio)
                logica.definirInicio(valor)
            else
                logica.definirTermino(valor)
        }
    }

    BuscaLocalDialog {
        id: busca
    }

    AvisoTela {
        id: aviso
    }
}
