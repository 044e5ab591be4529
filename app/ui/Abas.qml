import QtQuick
import QtQuick.Templates as T
import Tarvela

// Primary tabs of Material Design 3 under an app bar: each tab an icon over
// its label, the current one in the primary colour with the active indicator
// (3 pixels, rounded on top) under its content; a divider along the bottom.
// opcoes: a list of {rotulo, icone}; the tabs share the width equally. Left
// and right arrows move between tabs when one has the focus.
Rectangle {
    id: raiz

    property var opcoes: []
    property int indiceAtual: 0

    signal escolhida(int indice)

    readonly property real _larguraAba: raiz.opcoes.length > 0 ? width / raiz.opcoes.length : 0

    implicitWidth: 360
    implicitHeight: raiz.opcoes.some(a => a.icone && a.icone.length > 0) ? 64 : 48
    color: Estilo.surface

    function _ir(indice) {
        if (indice < 0 || indice >= raiz.opcoes.length || indice === indiceAtual)
            return
        indiceAtual = indice
        escolhida(indice)
    }

    Divisor {
        width: parent.width
        anchors.bottom: parent.bottom
    }

    Row {
        id: linha
        height: parent.height
        Repeater {
            id: repeticao
            model: raiz.opcoes
            delegate: T.AbstractButton {
                id: aba
                required property var modelData
                required property int index
                readonly property bool atual: index === raiz.indiceAtual
                readonly property color corConteudo: atual ? Estilo.primary : Estilo.sobreSurfaceVariant

                objectName: "aba" + index
                text: modelData.rotulo
                width: raiz._larguraAba
                height: linha.height
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.rotulo
                Accessible.selected: atual
                onClicked: raiz._ir(index)
                Keys.onLeftPressed: if (index > 0) { raiz._ir(index - 1); repeticao.itemAt(index - 1).forceActiveFocus() }
                Keys.onRightPressed: if (index < raiz.opcoes.length - 1) { raiz._ir(index + 1); repeticao.itemAt(index + 1).forceActiveFocus() }

                background: Rectangle {
                    color: "transparent"
                    CamadaEstado { controle: aba; corConteudo: aba.corConteudo }
                }
                contentItem: Item {
                    Column {
                        id: conteudo
                        anchors.centerIn: parent
                        spacing: 2
                        Icone {
                            visible: !!aba.modelData.icone
                            nome: aba.modelData.icone || ""
                            preenchido: aba.atual
                            cor: aba.corConteudo
                            anchors.horizontalCenter: parent.horizontalCenter
                        }
                        Text {
                            id: rotulo
                            text: aba.modelData.rotulo
                            font: Estilo.titleSmall
                            color: aba.corConteudo
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, aba.width - 16)
                            horizontalAlignment: Text.AlignHCenter
                            anchors.horizontalCenter: parent.horizontalCenter
                        }
                    }
                    // The indicator spans the tab's content, at least 24 pixels.
                    Rectangle {
                        visible: aba.atual
                        width: Math.max(24, conteudo.width)
                        height: 3
                        radius: 3
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        color: Estilo.primary
                        // Only the top corners are rounded: the lower half is squared off.
                        Rectangle {
                            width: parent.width
                            height: 1.5
                            anchors.bottom: parent.bottom
                            color: Estilo.primary
                        }
                    }
                }
            }
        }
    }

}
