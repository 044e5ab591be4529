import QtQuick
import Tarvela

// A thin divider in the outline-variant colour, horizontal or vertical.
Rectangle {
    property bool vertical: false

    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: Estilo.divisor
}
