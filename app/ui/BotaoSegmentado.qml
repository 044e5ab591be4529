import QtQuick
import QtQuick.Templates as T
import Tarvela

// Segmented button of Material Design 3: two to five segments in one pill,
// the selected ones on the secondary container with a check mark. opcoes: a
// list of texts; multipla: whether several segments may be on at once (at
// least one always stays on).
Item {
    id: segmentado

    property var opcoes: []
    property bool multipla: false
    property var selecionados: [0]

    signal alterado(var selecionados)

    implicitHeight: Estilo.alturaBotao
    implicitWidth: linha.implicitWidth

    function _alternar(indice) {
        let novos
        if (multipla) {
            if (selecionados.indexOf(indice) >= 0) {
                if (selecionados.length === 1)
                    return
                novos = selecionados.filter(i => i !== indice)
            } else {
                novos = selecionados.concat([indice]).sort((a, b) => a - b)
            }
        } else {
            novos = [indice]
        }
        if (JSON.stringify(novos) !== JSON.stringify(selecionados)) {
            selecionados = novos
            alterado(novos)
        }
    }

    Rectangle {
        id: contorno
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Estilo.outline

        Row {
            id: linha
            anchors.fill: parent
            Repeater {
                model: segmentado.opcoes
                delegate: T.AbstractButton {
                    id: segmento
                    required property var modelData
                    required property int index
                    readonly property bool marcado: segmentado.selecionados.indexOf(index) >= 0

                    width: segmentado.width > 0 ? segmentado.width / segmentado.opcoes.length : implicitWidth
                    implicitWidth: conteudo.implicitWidth + 24
                    height: contorno.height
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: modelData
                    Accessible.checked: marcado
                    onClicked: segmentado._alternar(index)

                    // The outer segments round their outer side with the pill.
                    Item {
                        id: fundo
                        readonly property bool primeiro: segmento.index === 0
                        readonly property bool ultimo: segmento.index === segmentado.opcoes.length - 1
                        anchors.fill: parent
                        anchors.margins: 1
                        clip: true
                        Rectangle {
                            x: fundo.primeiro ? 0 : -height
                            width: parent.width + (fundo.primeiro ? 0 : height) + (fundo.ultimo ? 0 : height)
                            height: parent.height
                            radius: height / 2
                            color: segmento.marcado ? Estilo.secondaryContainer : "transparent"
                            CamadaEstado {
                                controle: segmento
                                corConteudo: segmento.marcado ? Estilo.sobreSecondaryContainer : Estilo.sobreSurface
                            }
                        }
                    }
                    Row {
                        id: conteudo
                        anchors.centerIn: parent
                        spacing: 8
                        Icone {
                            visible: segmento.marcado
                            nome: "check"
                            tamanho: 18
                            cor: Estilo.sobreSecondaryContainer
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: segmento.modelData
                            font: Estilo.labelLarge
                            color: segmento.marcado ? Estilo.sobreSecondaryContainer : Estilo.sobreSurface
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Rectangle {
                        visible: segmento.index > 0
                        width: 1
                        height: parent.height
                        color: Estilo.outline
                    }
                }
            }
        }
    }
}
