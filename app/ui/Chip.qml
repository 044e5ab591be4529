import QtQuick
import QtQuick.Templates as T
import Tarvela

// Filter chip of Material Design 3: outlined when off; on, the secondary
// container with a leading check mark. Checkable; put several in a
// ButtonGroup (or use GrupoChips) for a single choice.
T.Button {
    id: chip

    property string icone: ""

    checkable: true
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 32
    leftPadding: checked || icone.length > 0 ? 8 : 16
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    spacing: 8
    font: Estilo.labelLarge
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: text

    readonly property color corConteudo: !enabled ? Estilo.comOpacidade(Estilo.sobreSurface, Estilo.opacidadeDesabilitadoConteudo)
        : checked ? Estilo.sobreSecondaryContainer : Estilo.sobreSurfaceVariant

    contentItem: Row {
        spacing: chip.spacing
        Icone {
            visible: chip.checked || chip.icone.length > 0
            nome: chip.checked ? "check" : chip.icone
            tamanho: 18
            cor: chip.checked ? Estilo.sobreSecondaryContainer : Estilo.primary
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: chip.text
            font: chip.font
            color: chip.corConteudo
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        implicitHeight: 32
        radius: Estilo.cantoPequeno
        color: chip.checked ? (chip.enabled ? Estilo.secondaryContainer : Estilo.comOpacidade(Estilo.sobreSurface, 0.12)) : "transparent"
        border.width: chip.checked ? 0 : 1
        border.color: chip.enabled ? (chip.visualFocus ? Estilo.primary : Estilo.outline)
                                   : Estilo.comOpacidade(Estilo.sobreSurface, 0.12)
        CamadaEstado { controle: chip; corConteudo: chip.corConteudo }
    }
}
