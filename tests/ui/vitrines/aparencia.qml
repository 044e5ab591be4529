import QtQuick
import Tarvela

Palco {
    BarraApp {
        width: parent.width
        titulo: "Eventos"
        BotaoAparencia { id: botao }
        BotaoIcone { icone: "sync"; dica: "Sincronizar com minha agenda" }
        BotaoIcone { icone: "logout"; dica: "Sair" }
    }
    Component.onCompleted: Qt.callLater(botao.clicked)
}
