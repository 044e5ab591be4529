import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarvela

// List item of Material Design 3: a leading icon, a headline and a supporting
// text under it (wrapping; linhasTexto lines at most, when above 0), and optional trailing
// controls (its children). It reacts to taps, with a state layer, only when
// clicavel is set.
T.AbstractButton {
    id: item

    property string icone: ""
    property string titulo
    property string texto
    property int linhasTexto: 0
    property bool clicavel: false
    default property alias finais: linhaFinal.data

    implicitWidth: 360
    implicitHeight: Math.max(texto.length > 0 ? 72 : 56, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: linhaFinal.children.length > 0 ? 8 : 24
    topPadding: 10
    bottomPadding: 10
    hoverEnabled: clicavel
    focusPolicy: clicavel ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: clicavel ? Accessible.Button : Accessible.ListItem
    Accessible.name: titulo
    Accessible.description: texto

    background: Rectangle {
        color: "transparent"
        CamadaEstado { controle: item.clicavel ? item : null; corConteudo: Estilo.sobreSurface }
    }

    contentItem: RowLayout {
        spacing: 16
        Icone {
            visible: item.icone.length > 0
            nome: item.icone
            Layout.alignment: colunaTextos.implicitHeight > 48 ? Qt.AlignTop : Qt.AlignVCenter
            Layout.topMargin: colunaTextos.implicitHeight > 48 ? 2 : 0
        }
        ColumnLayout {
            id: colunaTextos
            spacing: 2
            Layout.fillWidth: true
            Text {
                text: item.titulo
                font: Estilo.bodyLarge
                color: Estilo.sobreSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                visible: item.texto.length > 0
                text: item.texto
                font: Estilo.bodyMedium
                color: Estilo.sobreSurfaceVariant
                wrapMode: Text.Wrap
                maximumLineCount: item.linhasTexto > 0 ? item.linhasTexto : 1000
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Row {
            id: linhaFinal
            visible: children.length > 0
            spacing: 0
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
