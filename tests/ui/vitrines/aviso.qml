import QtQuick
import Tarvela

Palco {
    Aviso {
        id: aviso
        Component.onCompleted: Qt.callLater(mostrar, "Link copiado")
    }
}
