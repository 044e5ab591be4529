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

    readonly property color corConteudo: !enabled ? Tema.comOpacidade(Tema.sobreSurface, Tema.opacidadeDesabilitadoConteudo)
        : tipo === "preenchido" ? Tema.sobrePrimary
        : tipo === "tonal" ? Tema.sobreSecondaryContainer
        : Tema.primary
    readonly property color corFundo: tipo === "preenchido" || tipo === "tonal" || tipo === "elevado"
        ? (!enabled ? Tema.comOpacidade(Tema.sobreSurface, Tema.opacidadeDesabilitadoContainer)
           : tipo === "preenchido" ? Tema.primary
           : tipo === "tonal" ? Tema.secondaryContainer : Tema.surfaceContainerLow)
        : "transparent"

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Tema.alturaBotao
    leftPadding: tipo === "texto" ? 12 : (icone.length > 0 ? 16 : 24)
    rightPadding: tipo === "texto" ? (icone.length > 0 ? 16 : 12) : 24
    topPadding: 0
    bottomPadding: 0
    spacing: 8
    font: Tema.labelLarge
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
        implicitHeight: Tema.alturaBotao
        radius: height / 2
        color: botao.corFundo
        border.width: botao.tipo === "contorno" ? 1 : 0
        border.color: botao.enabled ? (botao.visualFocus ? Tema.primary : Tema.outline)
                                    : Tema.comOpacidade(Tema.sobreSurface, Tema.opacidadeDesabilitadoContainer)
        Sombra { nivel: botao.tipo === "elevado" && botao.enabled ? 1 : 0 }
        CamadaEstado { controle: botao; corConteudo: botao.corConteudo }
    }
}
