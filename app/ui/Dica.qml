import QtQuick
import QtQuick.Controls
import Tarvela

// Plain tooltip of Material Design 3: inverse surface, small body text.
ToolTip {
    id: dica
    delay: 600
    timeout: 5000
    padding: 8
    topPadding: 4
    bottomPadding: 4
    font: Estilo.bodySmall
    contentItem: Text {
        text: dica.text
        font: dica.font
        color: Estilo.sobreInverseSurface
    }
    background: Rectangle {
        implicitHeight: 24
        radius: Estilo.cantoExtraPequeno
        color: Estilo.inverseSurface
    }
}
