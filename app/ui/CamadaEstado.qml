import QtQuick
import Tarvela

// The state layer of Material Design 3: the content colour laid over a
// control at a low opacity while it is hovered, focused or pressed.
Rectangle {
    property Item controle
    property color corConteudo: Estilo.sobreSurface

    anchors.fill: parent
    radius: parent.radius
    color: corConteudo
    opacity: !controle || !controle.enabled ? 0
           : controle.down || controle.pressed ? Estilo.camadaPressao
           : controle.visualFocus ? Estilo.camadaFoco
           : controle.hovered ? Estilo.camadaHover : 0
}
