import QtQuick
import Tarvela

Palco {
    Column {
        width: parent.width
        Abas {
            width: parent.width
            indiceAtual: 1
            opcoes: [{ rotulo: "Informações", icone: "info" }, { rotulo: "Profissionais", icone: "groups" }, { rotulo: "Checklist", icone: "checklist" }]
        }
        ItemLista {
            width: parent.width
            icone: "place"
            titulo: "Local"
            texto: "Espaço Jardim\nRua das Flores, 123 - Centro, São Paulo - SP"
            BotaoIcone { icone: "map"; dica: "Abrir no Google Maps" }
        }
        ItemLista { width: parent.width; icone: "groups"; titulo: "Profissionais necessários"; texto: "12" }
        ItemLista { width: parent.width; icone: "place"; titulo: "Catedral da Sé"; texto: "Praça da Sé, São Paulo"; clicavel: true }
        ItemLista { width: parent.width; icone: "notes"; titulo: "Sem texto de apoio" }
    }
}
