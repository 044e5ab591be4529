import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvela

// Creating (no event given) or editing an event. Leaving by the back action discards the
// changes; a successful save closes the page.
Page {
    id: pagina

    property var evento: null
    // The date and time pickers are setting the start (or else the end), and the day picked
    // before the time is asked.
    property bool _paraInicio: true
    property string _diaEscolhido: ""

    function voltar() {
        if (StackView.view && StackView.view.currentItem === pagina)
            StackView.view.pop()
    }
    function _escolherDataHora(paraInicio) {
        _paraInicio = paraInicio
        seletorData.abrir(logica.valorInicialSeletor(paraInicio).data)
    }

    background: Rectangle { color: Estilo.surface }

    FormEventoScreenLogica {
        id: logica
        objectName: "logica"
        evento: pagina.evento
        onAviso: (mensagem) => aviso.mostrar(mensagem)
        onFechar: pagina.voltar()
    }

    header: BarraApp {
        titulo: logica.titulo
        iconeNavegacao: "arrow_back"
        elevada: !rolagem.atYBeginning
        onNavegar: pagina.voltar()
    }

    Flickable {
        id: rolagem
        anchors.fill: parent
        contentHeight: coluna.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: coluna
            width: Math.min(640, rolagem.width - 2 * Estilo.margem)
            x: (rolagem.width - width) / 2
            y: 24
            spacing: 20

            CampoTexto {
                objectName: "campoNome"
                rotulo: "Nome do evento"
                iconeInicial: "celebration"
                erro: logica.erroNome
                text: logica.nome
                onTextEdited: logica.nome = text
                Layout.fillWidth: true
            }

            CampoTexto {
                id: campoLocal
                objectName: "campoLocal"
                rotulo: "Local do evento"
                iconeInicial: "place"
                erro: logica.erroLocal
                apoio: logica.endereco
                linhasApoio: 2
                text: logica.local
                // Only what the user types turns a picked place back into free text.
                onTextEdited: logica.digitarLocal(text)
                Layout.fillWidth: true
                itemFinal: BotaoIcone {
                    objectName: "buscarLocal"
                    icone: "explore"
                    dica: "Buscar no Google Maps"
                    onClicked: busca.abrirCom(logica.buscarLocal())
                }
            }

            // Start and end side by side when there is room.
            GridLayout {
                columns: coluna.width >= 520 ? 2 : 1
                columnSpacing: 16
                rowSpacing: 20
                Layout.fillWidth: true

                CampoSelecao {
                    objectName: "campoInicio"
                    rotulo: "Início"
                    iconeInicial: "play_arrow"
                    iconeFinal: "edit_calendar"
                    text: logica.inicioTexto
                    onAcionado: pagina._escolherDataHora(true)
                    Layout.fillWidth: true
                }
                CampoSelecao {
                    objectName: "campoTermino"
                    rotulo: "Término"
                    iconeInicial: "stop"
                    iconeFinal: "edit_calendar"
                    text: logica.terminoTexto
                    onAcionado: pagina._escolherDataHora(false)
                    Layout.fillWidth: true
                }
            }

            CampoTexto {
                objectName: "campoQtd"
                rotulo: "Quantidade de profissionais necessários"
                iconeInicial: "groups"
                erro: logica.erroQtd
                inputMethodHints: Qt.ImhDigitsOnly
                text: logica.qtd
                onTextEdited: logica.qtd = text
                Layout.fillWidth: true
            }

            // Made anew when the profile list arrives, so that its shown value is worked out
            // again.
            Repeater {
                model: [logica.chaveCoordenador]
                delegate: MenuSuspenso {
                    objectName: "campoCoordenador"
                    rotulo: "Coordenador do evento"
                    iconeInicial: "manage_accounts"
                    apoio: "Terá acesso ao checklist deste evento"
                    opcoes: logica.opcoesCoordenador.map(opcao => opcao.rotulo)
                    indiceAtual: logica.indiceCoordenador
                    onEscolhido: (indice) => logica.escolherCoordenador(indice)
                    Layout.fillWidth: true
                }
            }

            AreaTexto {
                objectName: "campoObs"
                rotulo: "Observações (opcional)"
                iconeInicial: "notes"
                linhas: 3
                text: logica.obs
                onTextChanged: if (text !== logica.obs) logica.obs = text
                Layout.fillWidth: true
            }

            Botao {
                objectName: "salvar"
                tipo: "preenchido"
                text: logica.textoSalvar
                enabled: !logica.salvando
                onClicked: logica.salvar()
                Layout.alignment: Qt.AlignRight
                Layout.fillWidth: coluna.width < 480
            }
        }
    }

    // The date first, then the time; the start keeps the event's length.
    SeletorData {
        id: seletorData
        objectName: "seletorData"
        minimo: logica.dataMinima
        maximo: logica.dataMaxima
        onEscolhida: (dia) => {
            pagina._diaEscolhido = dia
            const partida = logica.valorInicialSeletor(pagina._paraInicio)
            seletorHora.abrir(partida.hora, partida.minuto)
        }
    }

    SeletorHora {
        id: seletorHora
        objectName: "seletorHora"
        onEscolhida: (hora, minuto) => logica.escolherDataHora(pagina._paraInicio, pagina._diaEscolhido, hora, minuto)
    }

    BuscaLocalDialog {
        id: busca
        objectName: "buscaLocal"
    }

    Aviso {
        id: aviso
        objectName: "aviso"
    }
}
