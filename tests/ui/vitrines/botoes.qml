import QtQuick
import Tarvela

Palco {
    Flow {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Botao { tipo: "preenchido"; text: "Entrar" }
        Botao { tipo: "preenchido"; text: "Google Agenda"; icone: "event" }
        Botao { tipo: "tonal"; text: "Apple Calendar / Outlook"; icone: "calendar_today" }
        Botao { tipo: "contorno"; text: "Copiar link da agenda"; icone: "link" }
        Botao { tipo: "texto"; text: "Não tenho conta: criar conta" }
        Botao { tipo: "elevado"; text: "Exportar PDF"; icone: "picture_as_pdf" }
        Botao { tipo: "preenchido"; text: "Salvando..."; enabled: false }
        Botao { tipo: "contorno"; text: "Desativado"; enabled: false }
        BotaoIcone { icone: "sync"; dica: "Sincronizar com minha agenda" }
        BotaoIcone { icone: "logout"; dica: "Sair" }
        BotaoIcone { icone: "more_vert"; dica: "Mais opções" }
        BotaoIcone { icone: "delete"; dica: "Excluir"; enabled: false }
        BotaoFlutuante { text: "Novo evento"; icone: "add" }
        BotaoFlutuante { icone: "person_add"; Accessible.name: "Novo profissional" }
        Cartao {
            width: 300
            Column {
                spacing: 4
                Text { text: "Entrada"; font: Estilo.titleMedium; color: Estilo.sobreSurface }
                Text { text: "3 de 3 conferidos 🎉"; font: Estilo.bodyMedium; color: Estilo.sobreSurfaceVariant }
            }
        }
        Divisor { width: 300 }
        Row {
            spacing: 8
            Repeater {
                model: ["event", "badge", "inventory_2", "payments", "admin_panel_settings", "brightness_auto", "light_mode", "dark_mode"]
                Icone { required property string modelData; nome: modelData; preenchido: false }
            }
        }
    }
}
