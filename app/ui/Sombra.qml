import QtQuick
import Tarvela

// A soft shadow under a rounded surface, for the elevation levels 1 to 3
// (Qt 6.4 has no blur effect in its base modules, so a few translucent rounded
// layers, growing and fading, stand in for it).
Item {
    property int nivel: 1

    anchors.fill: parent
    z: -1
    visible: nivel > 0
    Repeater {
        model: 3
        Rectangle {
            required property int index
            readonly property real espalhamento: (index + 1) * nivel * 0.7
            x: -espalhamento / 2
            y: -espalhamento / 2 + nivel
            width: parent.width + espalhamento
            height: parent.height + espalhamento
            radius: parent.parent ? parent.parent.radius + espalhamento / 2 : 0
            color: Estilo.shadow
            opacity: (Estilo.escuro ? 0.16 : 0.07) / (index + 1)
        }
    }
}
