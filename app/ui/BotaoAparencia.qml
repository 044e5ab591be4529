import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarvela

// The appearance button of the app bar: its icon is the current mode's, and
// its menu offers the three choices, the current one checked. Every button
// follows Aparencia.modo, so a choice made in one shows in all.
BotaoIcone {
    id: botao

    readonly property var opcoes: [
        { modo: Aparencia.Sistema, texto: "Automático (do sistema)", icone: "brightness_auto" },
        { modo: Aparencia.Claro, texto: "Claro", icone: "light_mode" },
        { modo: Aparencia.Escuro, texto: "Escuro", icone: "dark_mode" }
    ]
    readonly property var opcaoAtual: opcoes.find(o => o.modo === Aparencia.modo) || opcoes[0]

    dica: "Aparência"
    icone: opcaoAtual.icone
    corIcone: Estilo.sobreSurfaceVariant
    // The pointer still rests on the button once the menu is open: its tooltip would cover
    // the first choice.
    hoverEnabled: !menu.visible
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "menuAparencia"
        width: 296
        y: botao.height
        x: botao.width - width
        Material.background: Estilo.surfaceContainer
        Material.foreground: Estilo.sobreSurface
        Material.accent: Estilo.primary
        Material.theme: Estilo.escuro ? Material.Dark : Material.Light
        Repeater {
            model: botao.opcoes
            delegate: MenuItem {
                required property var modelData
                text: modelData.texto
                font: Estilo.bodyLarge
                checkable: true
                checked: Aparencia.modo === modelData.modo
                onTriggered: Aparencia.definir(modelData.modo)
            }
        }
    }
}
