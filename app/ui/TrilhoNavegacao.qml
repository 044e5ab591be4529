import QtQuick
import QtQuick.Templates as T
import Tarvela

// Navigation rail of Material Design 3, not extended, labels always shown.
// destinos: a list of {rotulo, icone}, as for BarraNavegacao.
Rectangle {
    id: trilho

    property var destinos: []
    property int indiceAtual: 0

    signal escolhido(int indice)

    implicitWidth: Estilo.larguraTrilhoNavegacao
    implicitHeight: 400
    color: Estilo.fundoTrilhoNavegacao

    Column {
        anchors.top: parent.top
        anchors.topMargin: 12
        width: parent.width
        spacing: 12
        Repeater {
            model: trilho.destinos
            delegate: T.AbstractButton {
                id: destino
                required property var modelData
                required property int index
                readonly property bool atual: index === trilho.indiceAtual

                width: trilho.width
                height: 56
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.rotulo
                onClicked: trilho.escolhido(index)

                Rectangle {
                    id: indicador
                    width: 56
                    height: 32
                    radius: 16
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: destino.atual ? Estilo.indicadorNavegacao : "transparent"
                    CamadaEstado { controle: destino; corConteudo: Estilo.sobreSurface }
                    Icone {
                        anchors.centerIn: parent
                        nome: destino.modelData.icone
                        preenchido: destino.atual
                        cor: destino.atual ? Estilo.sobreSurface : Estilo.sobreSurfaceVariant
                    }
                }
                Text {
                    anchors.top: indicador.bottom
                    anchors.topMargin: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, parent.width)
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: destino.modelData.rotulo
                    font.family: Estilo.familia
                    font.pixelSize: 12
                    font.letterSpacing: 0
                    font.weight: Font.Medium
                    color: destino.atual ? Estilo.sobreSurface : Estilo.sobreSurfaceVariant
                }
            }
        }
    }
}
