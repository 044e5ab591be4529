import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarvela

// The agenda: a live list of the events the user may see, with the calendar sync sheet and
// sign-out; administrators also create events here.
Page {
    id: pagina

    required property var perfil
    // Where the form and the detail screen are pushed.
    property StackView pilha
    // Room under this screen that belongs to the window's navigation bar: the snack-bar stays
    // above it.
    property real margemInferiorAviso: 0

    background: Rectangle { color: Estilo.surface }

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

    header: BarraApp {
        titulo: logica.titulo
        elevada: lista.visible && !lista.atYBeginning

        BotaoAparencia {
            objectName: "botaoAparencia"
        }
        BotaoIcone {
            objectName: "botaoSincronizar"
            icone: "sync"
            dica: "Sincronizar com minha agenda"
            onClicked: logica.mostrarSincronizacao()
        }
        BotaoIcone {
            icone: "logout"
            dica: "Sair"
            onClicked: logica.sair()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: logica.estado === ListaEventosScreenLogica.Carregando
        running: visible
        Material.accent: Estilo.primary
    }

    // The error and the empty list.
    MensagemTela {
        readonly property bool falhou: logica.estado === ListaEventosScreenLogica.Erro
        visible: falhou || logica.estado === ListaEventosScreenLogica.Vazio
        erro: falhou
        icone: falhou ? "error" : "event_available"
        texto: falhou ? logica.textoErro : logica.textoVazio
    }

    ListView {
        id: lista
        anchors.fill: parent
        visible: logica.estado === ListaEventosScreenLogica.Lista
        model: logica.eventos
        clip: true
        topMargin: 8
        // The last row can scroll clear of the floating button.
        bottomMargin: botaoNovo.visible ? botaoNovo.height + 2 * Estilo.margem : 8
        ScrollBar.vertical: ScrollBar {}

        // _EventoTile: a three-line row.
        delegate: T.ItemDelegate {
            id: linha
            required property int index
            required property string nome
            required property string local
            required property string periodo
            required property string qtd
            required property var evento

            width: ListView.view.width
            implicitHeight: Math.max(88, conteudo.implicitHeight + topPadding + bottomPadding)
            leftPadding: Estilo.margem
            rightPadding: 24 - 8
            topPadding: 12
            bottomPadding: 12
            hoverEnabled: true
            Accessible.name: nome
            onClicked: pagina.pilha.push(detalhe, { evento: evento, perfil: pagina.perfil })

            background: Rectangle {
                color: "transparent"
                CamadaEstado { controle: linha; corConteudo: Estilo.sobreSurface }
                Divisor {
                    visible: linha.index > 0
                    width: parent.width
                }
            }

            contentItem: RowLayout {
                id: conteudo
                spacing: Estilo.margem

                Rectangle {
                    radius: 20
                    color: Estilo.primaryContainer
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    Layout.alignment: Qt.AlignTop
                    Text {
                        anchors.centerIn: parent
                        text: linha.qtd
                        font: Estilo.titleMedium
                        color: Estilo.sobrePrimaryContainer
                    }
                }

                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text {
                        text: linha.nome
                        font: Estilo.bodyLarge
                        color: Estilo.sobreSurface
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        text: linha.periodo
                        font: Estilo.bodyMedium
                        color: Estilo.sobreSurfaceVariant
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Text {
                        text: linha.local
                        font: Estilo.bodyMedium
                        color: Estilo.sobreSurfaceVariant
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }

                Icone {
                    nome: "chevron_right"
                    cor: Estilo.sobreSurfaceVariant
                    Layout.preferredWidth: Estilo.tamanhoIcone
                    Layout.preferredHeight: Estilo.tamanhoIcone
                }
            }
        }
    }

    BotaoFlutuante {
        id: botaoNovo
        visible: logica.podeCriar
        icone: "add"
        text: "Novo evento"
        anchors { right: parent.right; bottom: parent.bottom; margins: Estilo.margem }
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

    // The calendar sync sheet; none of its buttons closes it.
    FolhaInferior {
        id: folha
        objectName: "folhaSincronizacao"

        property string token
        property string urlFeed

        Text {
            text: "Sincronizar com sua agenda"
            font: Estilo.titleLarge
            color: Estilo.sobreSurface
            wrapMode: Text.Wrap
        }
        Text {
            text: "Assine uma vez e todos os seus eventos aparecem e se atualizam sozinhos na sua agenda."
            font: Estilo.bodyMedium
            color: Estilo.sobreSurfaceVariant
            wrapMode: Text.Wrap
        }
        // A little more room between the text and the buttons.
        Item {
            implicitHeight: 4
        }
        Botao {
            tipo: "preenchido"
            icone: "event"
            text: "Google Agenda"
            onClicked: logica.assinarNoGoogle(folha.token)
        }
        Botao {
            tipo: "tonal"
            icone: "calendar_today"
            text: "Apple Calendar / Outlook"
            onClicked: logica.assinarNoAppDoSistema(folha.token)
        }
        Botao {
            objectName: "botaoCopiarLink"
            tipo: "contorno"
            icone: "link"
            text: "Copiar link da agenda"
            onClicked: logica.copiarLink(folha.urlFeed)
        }
    }

    // Declared after the sheet so that "Link copiado" shows over its scrim; while the sheet is
    // up the message sits just above it rather than over its buttons.
    Aviso {
        id: aviso
        objectName: "avisoAgenda"
        margemInferior: folha.visible ? folha.height : pagina.margemInferiorAviso
    }
}
