import QtQuick
import QtQuick.Templates as T
import Tarvela

// Bottom navigation bar of Material Design 3. destinos: a list of
// {rotulo, icone}; the selected destination shows its filled icon on the
// indicator, the others their outlined icon.
Rectangle {
    id: barra

    property var destinos: []
    property int indiceAtual: 0

    signal escolhido(int indice)

    implicitHeight: Estilo.alturaBarraNavegacao
    implicitWidth: 360
    color: Estilo.fundoBarraNavegacao

    Row {
        anchors.fill: parent
        Repeater {
            model: barra.destinos
            delegate: T.AbstractButton {
                id: destino
                required property var modelData
                required property int index
                readonly property bool atual: index === barra.indiceAtual

                width: barra.width / Math.max(1, barra.destinos.length)
                height: barra.height
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                checkable: false
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.rotulo
                onClicked: barra.escolhido(index)

                Rectangle {
                    id: indicador
                    width: 64
                    height: 32
                    radius: 16
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 12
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
