import QtQuick
import Tarvela

Palco {
    Aviso {
        Component.onCompleted: Qt.callLater(mostrar, "Conta criada! Confirme pelo link enviado para maria.da.silva@exemplo.com.br e depois toque em Entrar.")
    }
}
