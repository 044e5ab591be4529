import QtQuick
import Tarvela

Palco {
    SeletorData {
        Component.onCompleted: Qt.callLater(() => { abrir("2025-06-14"); digitando = true })
    }
}
