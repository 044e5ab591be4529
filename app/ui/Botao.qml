import QtQuick
import QtQuick.Templates as T
import Tarvela

// The common buttons of Material Design 3, one component for the five kinds:
// tipo "preenchido" (filled), "tonal", "contorno" (outlined), "texto" and
// "elevado". An optional leading icon by its Material name.
T.Button {
    id: botao

    property string tipo: "preenchido"
    property string icone: ""

    readonly property color corConteudo: !enabled ? Estilo.comOpacidade(Estilo.sobreSurface, Estilo.opacidadeDesabilitadoConteudo)
        : tipo === "preenchido" ? Estilo.sobrePrimary
        : tipo === "tonal" ? Estilo.sobreSecondaryContainer
        : Estilo.primary
    readonly property color corFundo: tipo === "preenchido" || tipo === "tonal" || tipo === "elevado"
        ? (!enabled ? Estilo.comOpacidade(Estilo.sobreSurface, Estilo.opacidadeDesabilitadoContainer)
           : tipo === "preenchido" ? Estilo.primary
           : tipo === "tonal" ? Estilo.secondaryContainer : Estilo.surfaceContainerLow)
        : "transparent"

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Estilo.alturaBotao
    leftPadding: tipo === "texto" ? 12 : (icone.length > 0 ? 16 : 24)
    rightPadding: tipo === "texto" ? (icone.length > 0 ? 16 : 12) : 24
    topPadding: 0
    bottomPadding: 0
    spacing: 8
    font: Estilo.labelLarge
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text

    contentItem: Item {
        implicitWidth: linha.implicitWidth
        implicitHeight: linha.implicitHeight
        Row {
            id: linha
            anchors.centerIn: parent
            spacing: botao.spacing
            Icone {
                visible: botao.icone.length > 0
                nome: botao.icone
                tamanho: 18
                cor: botao.corConteudo
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: botao.text
                font: botao.font
                color: botao.corConteudo
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        implicitHeight: Estilo.alturaBotao
        radius: height / 2
        color: botao.corFundo
        border.width: botao.tipo === "contorno" ? 1 : 0
        border.color: botao.enabled ? (botao.visualFocus ? Estilo.primary : Estilo.outline)
                                    : Estilo.comOpacidade(Estilo.sobreSurface, Estilo.opacidadeDesabilitadoContainer)
        Sombra { nivel: botao.tipo === "elevado" && botao.enabled ? 1 : 0 }
        CamadaEstado { controle: botao; corConteudo: botao.corConteudo }
    }
}
