import QtQuick
import Tarvela

// The state layer of Material Design 3: the content colour laid over a
// control at a low opacity while it is hovered, focused or pressed.
Rectangle {
    property Item controle
    property color corConteudo: Tema.sobreSurface

    anchors.fill: parent
    radius: parent.radius
    color: corConteudo
    opacity: !controle || !controle.enabled ? 0
           : controle.down || controle.pressed ? Tema.camadaPressao
           : controle.visualFocus ? Tema.camadaFoco
           : controle.hovered ? Tema.camadaHover : 0
}
