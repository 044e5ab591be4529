import QtQuick
import QtQuick.Templates as T
import Tarvela

// Standard icon button of Material Design 3 with its tooltip; the tooltip is
// also the button's accessible name.
T.Button {
    id: botao

    property string icone
    property string dica
    property bool preenchido: true
    property color corIcone: Estilo.sobreSurfaceVariant

    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: dica

    contentItem: Icone {
        nome: botao.icone
        preenchido: botao.preenchido
        cor: botao.enabled ? botao.corIcone : Estilo.comOpacidade(Estilo.sobreSurface, Estilo.opacidadeDesabilitadoConteudo)
    }
    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: width / 2
        color: "transparent"
        CamadaEstado { controle: botao; corConteudo: botao.corIcone }
    }

    Dica {
        visible: botao.dica.length > 0 && botao.hovered
        text: botao.dica
    }
}
