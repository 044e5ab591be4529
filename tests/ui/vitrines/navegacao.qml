import QtQuick
import Tarvela

Palco {
    id: palco
    readonly property var destinos: [
        { rotulo: "Eventos", icone: "event" },
        { rotulo: "Profissionais", icone: "badge" },
        { rotulo: "Equipamentos", icone: "inventory_2" },
        { rotulo: "Pagamentos", icone: "payments" },
        { rotulo: "Equipe", icone: "admin_panel_settings" }
    ]

    TrilhoNavegacao {
        id: trilho
        visible: Navegacao.usaTrilho(palco.width)
        height: parent.height
        destinos: palco.destinos
        indiceAtual: 2
    }
    Divisor { id: divisor; vertical: true; visible: trilho.visible; height: parent.height; anchors.left: trilho.right }
    Item {
        anchors.left: trilho.visible ? divisor.right : parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: barra.visible ? barra.top : parent.bottom
        BarraApp {
            id: app
            width: parent.width
            titulo: "Eventos"
            elevada: true
            BotaoIcone { icone: "brightness_auto"; dica: "Aparência" }
            BotaoIcone { icone: "sync"; dica: "Sincronizar com minha agenda" }
            BotaoIcone { icone: "logout"; dica: "Sair" }
        }
        BarraApp {
            anchors.top: app.bottom
            anchors.topMargin: 16
            width: parent.width
            titulo: "Festa de fim de ano"
            iconeNavegacao: "arrow_back"
            BotaoIcone { icone: "more_vert"; dica: "Mais opções" }
        }
    }
    BarraNavegacao {
        id: barra
        visible: !trilho.visible
        width: parent.width
        anchors.bottom: parent.bottom
        destinos: palco.destinos
        indiceAtual: 2
    }
}
