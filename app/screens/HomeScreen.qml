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

    readonly property var secoes: [
        { rotulo: "Eventos", tela: "ListaEventosScreen" },
        { rotulo: "Profissionais", tela: "ProfissionaisScreen" },
        { rotulo: "Equipamentos", tela: "EquipamentosScreen" },
        { rotulo: "Pagamentos", tela: "PagamentosScreen" },
        { rotulo: "Equipe", tela: "EquipeScreen" }
    ]

    StackView {
        id: pilhaHome
        anchors.fill: parent
        initialItem: conteudo
    }

    Component {
        id: conteudo

        Item {
            BusyIndicator {
                anchors.centerIn: parent
                visible: logica.estado === HomeScreenLogica.Carregando
                running: visible
            }

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(480, parent.width - 48)
                visible: logica.estado === HomeScreenLogica.Falha
                spacing: 16

                Label {
                    text: logica.textoFalha
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Button {
                    text: "Sair"
                    highlighted: true
                    onClicked: logica.sair()
                    Layout.alignment: Qt.AlignHCenter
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
            Rectangle {
                id: trilho
                visible: logica.usaTrilho
                width: visible ? 104 : 0
                anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
                color: Material.theme === Material.Dark ? "#2B2B29" : "#FAF9F7"

                Column {
                    anchors.top: parent.top
                    anchors.topMargin: 12
                    width: parent.width
                    spacing: 4

                    Repeater {
                        model: home.secoes
                        delegate: ItemDelegate {
                            required property var modelData
                            required property int index
                            width: trilho.width
                            height: 64
                            highlighted: logica.secao === index
                            onClicked: logica.secao = index
                            contentItem: Label {
                                text: modelData.rotulo
                                font.pixelSize: 12
                                font.weight: highlighted ? Font.Bold : Font.Normal
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            Rectangle {
                id: divisor
                visible: logica.usaTrilho
                width: visible ? 1 : 0
                anchors { top: parent.top; bottom: parent.bottom; left: trilho.right }
                color: Material.theme === Material.Dark ? "#4A4A46" : "#E8E6E2"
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

            TabBar {
                id: barra
                visible: !logica.usaTrilho
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                position: TabBar.Footer
                currentIndex: logica.secao
                onCurrentIndexChanged: logica.secao = currentIndex

                Repeater {
                    model: home.secoes
                    delegate: TabButton {
                        required property var modelData
                        text: modelData.rotulo
                        font.pixelSize: 12
                        font.capitalization: Font.MixedCase
                        leftPadding: 2
                        rightPadding: 2
                    }
                }
            }
        }
    }

    Component {
        id: listaAdmin
        ListaEventosScreen {
            perfil: logica.perfil
            pilha: pilhaHome
        }
    }
}
