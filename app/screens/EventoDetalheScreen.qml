import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarvela

// One event as tapped in the list: its information, the administrator's slots and invitations,
// the checklist, and the role's actions. It closes itself after an edit or a deletion.
Page {
    id: pagina

    required property var evento
    required property var perfil

    EventoDetalheScreenLogica {
        id: logica
        evento: pagina.evento
        perfil: pagina.perfil
        onAbrirEdicao: (evento) => pagina.StackView.view.push(formulario, { evento: evento })
        onPerguntarExclusao: (titulo, texto) => {
            confirmacao.title = titulo
            textoConfirmacao.text = texto
            confirmacao.open()
        }
        onFechar: {
            if (pagina.StackView.view && pagina.StackView.view.currentItem === pagina)
                pagina.StackView.view.pop()
        }
    }

    // The edit form went (saved or not): back to the list, which shows the current data.
    property bool editando: false
    StackView.onActivated: {
        if (editando) {
            editando = false
            logica.edicaoTerminada()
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
            ToolButton {
                visible: !logica.ehAdmin
                text: "Agenda"
                ToolTip.text: "Adicionar ao Google Agenda"
                ToolTip.visible: hovered
                onClicked: logica.adicionarAoGoogle()
            }
            ToolButton {
                visible: logica.ehAdmin
                text: "⋮"
                font.pixelSize: 22
                onClicked: menu.open()
                Menu {
                    id: menu
                    y: parent.height
                    MenuItem {
                        text: "Editar evento"
                        onTriggered: {
                            pagina.editando = true
                            logica.acao("editar")
                        }
                    }
                    MenuItem {
                        text: "Adicionar ao Google Agenda"
                        onTriggered: logica.acao("google")
                    }
                    MenuItem {
                        text: "Excluir evento"
                        onTriggered: logica.acao("excluir")
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: abas
            Layout.fillWidth: true
            Repeater {
                model: logica.abas
                delegate: TabButton {
                    required property string modelData
                    text: modelData
                }
            }
        }

        StackLayout {
            // A collaborator has no "Profissionais" tab: his second tab is the checklist.
            currentIndex: logica.ehAdmin || abas.currentIndex === 0 ? abas.currentIndex : 2
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: info
                clip: true
                // The coordinator's name is looked up each time the tab comes into view.
                readonly property bool naTela: StackLayout.isCurrentItem
                onNaTelaChanged: if (naTela) logica.carregarCoordenador()
                Component.onCompleted: logica.carregarCoordenador()

                model: {
                    const linhas = [
                        { titulo: "Local", texto: logica.local, extra: logica.endereco, mapa: true },
                        { titulo: "Início", texto: logica.inicioTexto },
                        { titulo: "Término", texto: logica.terminoTexto },
                        { titulo: "Profissionais necessários", texto: logica.qtdTexto },
                        { titulo: "Coordenador", texto: logica.nomeCoordenador }
                    ]
                    if (logica.temObservacoes)
                        linhas.push({ titulo: "Observações", texto: logica.observacoes })
                    return linhas
                }

                delegate: ItemDelegate {
                    required property var modelData
                    width: ListView.view.width
                    contentItem: RowLayout {
                        spacing: 16
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Label {
                                text: modelData.titulo
                                font.pixelSize: 16
                                Layout.fillWidth: true
                            }
                            Label {
                                text: modelData.texto
                                opacity: 0.75
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            Label {
                                visible: !!modelData.extra
                                text: modelData.extra || ""
                                opacity: 0.75
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                        ToolButton {
                            visible: !!modelData.mapa
                            text: "Mapa"
                            ToolTip.text: "Abrir no Google Maps"
                            ToolTip.visible: hovered
                            onClicked: logica.abrirNoMaps()
                        }
                    }
                }
            }

            Loader {
                active: logica.ehAdmin && logica.telaDisponivel("ConvitesTab")
                Component.onCompleted: if (active) setSource(logica.enderecoTela("ConvitesTab"), { evento: pagina.evento })
            }

            Loader {
                active: logica.telaDisponivel("ChecklistTab")
                Component.onCompleted: if (active) setSource(logica.enderecoTela("ChecklistTab"), { evento: pagina.evento, ehAdmin: logica.ehAdmin })
            }
        }
    }

    Component {
        id: formulario
        FormEventoScreen {}
    }

    Dialog {
        id: confirmacao
        anchors.centerIn: parent
        width: Math.min(400, pagina.width - 48)
        modal: true
        // Dismissing counts as "Cancelar".
        Label {
            id: textoConfirmacao
            width: parent.width
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                text: "Cancelar"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                text: "Excluir"
                highlighted: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: logica.confirmarExclusao(true)
        onRejected: logica.confirmarExclusao(false)
    }
}
