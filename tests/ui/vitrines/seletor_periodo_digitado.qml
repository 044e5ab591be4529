import QtQuick
import Tarvela

Palco {
    SeletorPeriodo { Component.onCompleted: Qt.callLater(() => { abrir("2025-06-10", "2025-06-20"); digitando = true }) }
}
