import QtQuick
import Tarvela

// Exposed dropdown menu of Material Design 3: an outlined field showing the
// chosen option that opens, under it, the menu of every option, the chosen
// one marked. opcoes: a list of texts; indiceAtual: the option shown; picking
// an option emits escolhido(indice) (the owner sets indiceAtual from it).
CampoSelecao {
    id: campo

    property var opcoes: []
    property int indiceAtual: 0

    signal escolhido(int indice)

    iconeFinal: menu.visible ? "arrow_drop_up" : "arrow_drop_down"
    text: indiceAtual >= 0 && indiceAtual < opcoes.length ? opcoes[indiceAtual] : ""
    onAcionado: menu.open()

    MenuOpcoes {
        id: menu
        objectName: "menu"
        y: Estilo.alturaCampo
        width: campo.width
        opcoes: campo.opcoes
        marcada: campo.indiceAtual
        onEscolhida: indice => campo.escolhido(indice)
    }
}
