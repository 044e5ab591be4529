import QtQuick
import Tarvela

Palco {
    SeletorHora { Component.onCompleted: Qt.callLater(() => { abrir(19, 30); digitando = true }) }
}
