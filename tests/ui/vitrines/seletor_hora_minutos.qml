import QtQuick
import Tarvela

Palco {
    SeletorHora { Component.onCompleted: Qt.callLater(() => { abrir(8, 45); editandoMinuto = true }) }
}
