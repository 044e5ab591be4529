import QtQuick
import Tarvela

Palco {
    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        CampoTexto { width: Math.min(400, parent.width); rotulo: "E-mail" }
        CampoTexto { width: Math.min(400, parent.width); rotulo: "Nome completo"; text: "Maria da Silva 😀" }
        CampoTexto { width: Math.min(400, parent.width); rotulo: "Senha"; text: "segredo123"; echoMode: TextInput.Password; passwordCharacter: "•" }
        CampoTexto { width: Math.min(400, parent.width); rotulo: "Nome do evento"; iconeInicial: "celebration"; erro: "Campo obrigatório" }
        CampoTexto { width: Math.min(400, parent.width); rotulo: "Local do evento"; iconeInicial: "place"; text: "Espaço Jardim"; apoio: "Rua das Flores, 123 - Centro, São Paulo - SP"
            itemFinal: BotaoIcone { icone: "explore"; dica: "Buscar no Google Maps" } }
        CampoTexto { width: Math.min(400, parent.width); rotulo: "Quantidade de profissionais necessários"; iconeInicial: "groups"; text: "12"; enabled: false }
        CampoTexto { id: focado; width: Math.min(400, parent.width); rotulo: "Buscar por nome"; iconeInicial: "search"; Component.onCompleted: forceActiveFocus() }
    }
}
