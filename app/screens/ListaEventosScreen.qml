import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarvela

// The agenda: a live list of the events the user may see, with the calendar sync sheet and
// sign-out; administrators also create events here.
Page {
    id: pagina

    required property var perfil
    // Where the form and the detail screen are pushed.
    property StackView pilha

    ListaEventosScreenLogica {
        id: logica
        perfil: pagina.perfil
        onAviso: (mensagem) => aviso.mostrar(mensagem)
        onAbrirSincronizacao: (token, urlFeed) => {
            folha.token = token
            folha.urlFeed = urlFeed
            folha.open()
        }
    }

    header: ToolBar {
        Material.background: pagina.Material.backgroundColor
        Material.foreground: pagina.Material.foreground

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            Label {
                text: logica.titulo
                font.pixelSize: 22
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            ToolButton {
                text: "Sincronizar"
                ToolTip.text: "Sincronizar com minha agenda"
                ToolTip.visible: hovered
                onClicked: logica.mostrarSincronizacao()
            }
            ToolButton {
                text: "Sair"
                ToolTip.text: "Sair"
                ToolTip.visible: hovered
                onClicked: logica.sair()
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: logica.estado === ListaEventosScreenLogica.Carregando
        running: visible
    }

    Label {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: logica.estado === ListaEventosScreenLogica.Erro
        text: logica.textoErro
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Label {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: logica.estado === ListaEventosScreenLogica.Vazio
        text: logica.textoVazio
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    ListView {
        id: lista
        anchors.fill: parent
        visible: logica.estado === ListaEventosScreenLogica.Lista
        model: logica.eventos
        clip: true
        bottomMargin: 88
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: linha
            required property int index
            required property string nome
            required property string local
            required property string periodo
            required property string qtd
            required property var evento

            width: ListView.view.width
            onClicked: pagina.pilha.push(detalhe, { evento: evento, perfil: pagina.perfil })

            contentItem: RowLayout {
                spacing: 16

                Rectangle {
                    width: 40
                    height: 40
                    radius: 20
                    color: Material.theme === Material.Dark ? "#44443F" : "#FDDCC9"
                    Label {
                        anchors.centerIn: parent
                        text: linha.qtd
                    }
                }

                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: linha.nome
                        font.pixelSize: 16
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        text: linha.periodo
                        opacity: 0.75
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        text: linha.local
                        opacity: 0.75
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }

                Label {
                    text: "›"
                    font.pixelSize: 24
                    opacity: 0.6
                }
            }

            Rectangle {
                visible: linha.index > 0
                anchors { top: parent.top; left: parent.left; right: parent.right }
                height: 1
                color: Material.theme === Material.Dark ? "#4A4A46" : "#E8E6E2"
            }
        }
    }

    RoundButton {
        visible: logica.podeCriar
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        text: "+  Novo evento"
        radius: 16
        padding: 18
        Material.background: "#F26A1B"
        Material.foreground: "white"
        // Nothing to do when the form closes: the live list shows the new row by itself.
        onClicked: pagina.pilha.push(formulario, {})
    }

    Component {
        id: formulario
        FormEventoScreen {}
    }

    Component {
        id: detalhe
        EventoDetalheScreen {}
    }

    Drawer {
        id: folha

        property string token
        property string urlFeed

        edge: Qt.BottomEdge
        width: pagina.width
        height: conteudoFolha.implicitHeight + 48
        modal: true

        ColumnLayout {
            id: conteudoFolha
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
            spacing: 12

            Label {
                text: "Sincronizar com sua agenda"
                font.pixelSize: 22
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: "Assine uma vez e todos os seus eventos aparecem e se atualizam sozinhos na sua agenda."
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Button {
                text: "Google Agenda"
                highlighted: true
                onClicked: logica.assinarNoGoogle(folha.token)
                Layout.fillWidth: true
            }
            Button {
                text: "Apple Calendar / Outlook"
                onClicked: logica.assinarNoAppDoSistema(folha.token)
                Layout.fillWidth: true
            }
            Button {
                text: "Copiar link da agenda"
                flat: true
                onClicked: logica.copiarLink(folha.urlFeed)
                Layout.fillWidth: true
            }
        }
    }

    AvisoTela {
        id: aviso
    }
}
