import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvela

// One event as tapped in the list: its information, the administrator's slots and invitations,
// the checklist, and the role's actions. It closes itself after an edit or a deletion.
Page {
    id: pagina

    required property var evento
    required property var perfil

    // The icon of each tab, by its label.
    readonly property var _iconesAbas: ({ "Informações": "info", "Profissionais": "groups", "Checklist": "checklist" })

    function voltar() {
        if (StackView.view && StackView.view.currentItem === pagina)
            StackView.view.pop()
    }

    background: Rectangle { color: Estilo.surface }

    EventoDetalheScreenLogica {
        id: logica
        objectName: "logica"
        evento: pagina.evento
        perfil: pagina.perfil
        onAbrirEdicao: (evento) => {
            pagina.editando = true
            pagina.StackView.view.push(formulario, { evento: evento })
        }
        onPerguntarExclusao: (titulo, texto) => {
            confirmacao.title = titulo
            confirmacao.texto = texto
            confirmacao.open()
        }
        onFechar: pagina.voltar()
    }

    // The edit form went (saved or not): back to the list, which shows the current data.
    property bool editando: false
    StackView.onActivated: {
        if (editando) {
            editando = false
            logica.edicaoTerminada()
        }
    }

    header: Column {
        BarraApp {
            width: parent.width
            titulo: logica.titulo
            iconeNavegacao: "arrow_back"
            onNavegar: pagina.voltar()

            BotaoIcone {
                objectName: "adicionarAgenda"
                visible: !logica.ehAdmin
                icone: "event_available"
                dica: "Adicionar ao Google Agenda"
                onClicked: logica.adicionarAoGoogle()
            }
            BotaoIcone {
                id: botaoMenu
                objectName: "maisOpcoes"
                visible: logica.ehAdmin
                icone: "more_vert"
                dica: "Mais opções"
                onClicked: menu.open()

                MenuOpcoes {
                    id: menu
                    objectName: "menuAcoes"
                    width: 280
                    x: botaoMenu.width - width
                    y: botaoMenu.height
                    readonly property var chaves: ["editar", "google", "excluir"]
                    opcoes: [
                        { texto: "Editar evento", icone: "edit" },
                        { texto: "Adicionar ao Google Agenda", icone: "event_available" },
                        { texto: "Excluir evento", icone: "delete" }
                    ]
                    onEscolhida: (indice) => logica.acao(chaves[indice])
                }
            }
        }
        Abas {
            id: abas
            objectName: "abas"
            width: parent.width
            opcoes: logica.abas.map(rotulo => ({ rotulo: rotulo, icone: pagina._iconesAbas[rotulo] || "" }))
        }
    }

    StackLayout {
        anchors.fill: parent
        // A collaborator has no "Profissionais" tab: his second tab is the checklist.
        currentIndex: logica.ehAdmin || abas.indiceAtual === 0 ? abas.indiceAtual : 2

        Flickable {
            id: info
            objectName: "informacoes"
            clip: true
            contentHeight: cartao.height + 2 * Estilo.margem
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // The coordinator's name is looked up each time the tab comes into view.
            readonly property bool naTela: StackLayout.isCurrentItem
            onNaTelaChanged: if (naTela) logica.carregarCoordenador()
            Component.onCompleted: logica.carregarCoordenador()

            // The rows on a card, centred on wide windows.
            Cartao {
                id: cartao
                width: Math.min(720, info.width - 2 * Estilo.margem)
                height: linhas.implicitHeight
                x: (info.width - width) / 2
                y: Estilo.margem
                preenchimento: 0

                Column {
                    id: linhas
                    width: cartao.width
                    topPadding: 8
                    bottomPadding: 8

                    ItemLista {
                        width: parent.width
                        icone: "place"
                        titulo: "Local"
                        texto: logica.endereco.length > 0 ? logica.local + "\n" + logica.endereco : logica.local
                        BotaoIcone {
                            objectName: "abrirMapa"
                            icone: "map"
                            dica: "Abrir no Google Maps"
                            onClicked: logica.abrirNoMaps()
                        }
                    }
                    ItemLista {
                        width: parent.width
                        icone: "play_arrow"
                        titulo: "Início"
                        texto: logica.inicioTexto
                    }
                    ItemLista {
                        width: parent.width
                        icone: "stop"
                        titulo: "Término"
                        texto: logica.terminoTexto
                    }
                    ItemLista {
                        width: parent.width
                        icone: "groups"
                        titulo: "Profissionais necessários"
                        texto: logica.qtdTexto
                    }
                    ItemLista {
                        width: parent.width
                        icone: "manage_accounts"
                        titulo: "Coordenador"
                        texto: logica.nomeCoordenador
                    }
                    ItemLista {
                        visible: logica.temObservacoes
                        width: parent.width
                        icone: "notes"
                        titulo: "Observações"
                        texto: logica.observacoes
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

    Component {
        id: formulario
        FormEventoScreen {}
    }

    // Dismissing it counts as "Cancelar".
    DialogoConfirmacao {
        id: confirmacao
        objectName: "confirmacaoExclusao"
        verbo: "Excluir"
        onConfirmado: logica.confirmarExclusao(true)
        onRecusado: logica.confirmarExclusao(false)
    }
}
