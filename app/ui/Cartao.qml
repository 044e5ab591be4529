import QtQuick
import Tarvela

// Filled card: surface container low, medium corners, no tint; its children
// lie inside a 16-pixel padding.
Rectangle {
    default property alias conteudo: interior.data
    property int preenchimento: 16

    implicitWidth: interior.childrenRect.width + 2 * preenchimento
    implicitHeight: interior.childrenRect.height + 2 * preenchimento
    radius: Estilo.cantoMedio
    color: Estilo.fundoCartao

    Item {
        id: interior
        anchors.fill: parent
        anchors.margins: parent.preenchimento
    }
}
