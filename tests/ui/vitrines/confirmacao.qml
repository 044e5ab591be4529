import QtQuick
import Tarvela

Palco {
    DialogoConfirmacao {
        title: "Excluir evento?"
        texto: "\"Festa de fim de ano\" será excluído junto com convites e checklist."
        verbo: "Excluir"
        Component.onCompleted: Qt.callLater(open)
    }
}
