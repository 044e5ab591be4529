import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarvela

// What the gate shows with a session: the profile decides between the collaborator's agenda
// and the administrator's five sections, all kept alive while this screen lives. Pages opened
// from a section (event form, event detail) are pushed on this screen's stack.
Item {
    id: home

    HomeScreenLogica {
        id: logica
        largura: home.width
    }

    // Each destination shows its outlined icon, and its filled icon while selected.
    readonly property var secoes: [
        { rotulo: "Eventos", icone: "event", tela: "ListaEventosScreen" },
        { rotulo: "Profissionais", icone: "badge", tela: "ProfissionaisScreen" },
        { rotulo: "Equipamentos", icone: "inventory_2", tela: "EquipamentosScreen" },
        { rotulo: "Pagamentos", icone: "payments", tela: "PagamentosScreen" },
        { rotulo: "Equipe", icone: "admin_panel_settings", tela: "EquipeScreen" }
    ]

    StackView {
        id: pilhaHome
        anchors.fill: parent
        initialItem: conteudo
    }

    Component {
        id: conteudo

        Rectangle {
            color: Estilo.surface

            BusyIndicator {
                anchors.centerIn: parent
                visible: logica.estado === HomeScreenLogica.Carregando
                running: visible
                Material.accent: Estilo.primary
            }

            MensagemTela {
                visible: logica.estado === HomeScreenLogica.Falha
                icone: "error"
                erro: true
                texto: logica.textoFalha

                Botao {
                    tipo: "preenchido"
                    text: "Sair"
                    onClicked: logica.sair()
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                }
            }

            Loader {
                anchors.fill: parent
                active: logica.estado === HomeScreenLogica.Colaborador
                sourceComponent: ListaEventosScreen {
                    perfil: logica.perfil
                    pilha: pilhaHome
                }
            }

            Loader {
                anchors.fill: parent
                active: logica.estado === HomeScreenLogica.Administrador
                sourceComponent: secoesAdmin
            }
        }
    }

    Component {
        id: secoesAdmin

        Item {
            // Rail at the left from 720 logical pixels on, bar at the bottom below that.
            TrilhoNavegacao {
                id: trilho
                objectName: "trilhoNavegacao"
                visible: logica.usaTrilho
                width: visible ? implicitWidth : 0
                anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
                destinos: home.secoes
                indiceAtual: logica.secao
                onEscolhido: (indice) => logica.secao = indice
            }

            Divisor {
                id: divisor
                vertical: true
                visible: logica.usaTrilho
                width: visible ? 1 : 0
                anchors { top: parent.top; bottom: parent.bottom; left: trilho.right }
            }

            StackLayout {
                anchors {
                    top: parent.top
                    left: divisor.right
                    right: parent.right
                    bottom: barra.visible ? barra.top : parent.bottom
                }
                currentIndex: logica.secao

                Repeater {
                    model: home.secoes
                    delegate: Loader {
                        required property var modelData
                        required property int index
                        // Every section is created with the others and lives as long as home;
                        // a section whose screen is not part of this build stays empty.
                        Component.onCompleted: {
                            if (index === 0)
                                sourceComponent = listaAdmin
                            else if (logica.telaDisponivel(modelData.tela))
                                setSource(logica.enderecoTela(modelData.tela))
                        }
                    }
                }
            }

            BarraNavegacao {
                id: barra
                objectName: "barraNavegacao"
                visible: !logica.usaTrilho
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                destinos: home.secoes
                indiceAtual: logica.secao
                onEscolhido: (indice) => logica.secao = indice
            }
        }
    }

    Component {
        id: listaAdmin
        ListaEventosScreen {
            perfil: logica.perfil
            pilha: pilhaHome
            margemInferiorAviso: logica.usaTrilho ? 0 : Estilo.alturaBarraNavegacao
        }
    }
}
