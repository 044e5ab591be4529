import QtQuick
import QtTest
import Tarvela

// The components live in a visible page: a TestCase itself is not visible,
// so nothing inside it receives mouse events.
Item {
    id: pagina
    width: 800
    height: 500

TestCase {
    id: caso
    name: "AbasMenus"
    when: windowShown

    Component {
        id: abas
        Abas { width: 600; opcoes: [{ rotulo: "Informações", icone: "info" }, { rotulo: "Profissionais", icone: "groups" }, { rotulo: "Checklist", icone: "checklist" }] }
    }
    Component {
        id: suspenso
        MenuSuspenso { width: 400; rotulo: "Coordenador do evento"; opcoes: ["Nenhum", "Ana", "Bia"] }
    }
    Component { id: selecao; CampoSelecao { width: 300; rotulo: "Início"; text: "14/06/2025 às 20:00" } }
    Component { id: area; AreaTexto { width: 300; rotulo: "Observações (opcional)"; linhas: 3 } }
    SignalSpy { id: espiao }

    function criar(componente, propriedades) {
        const item = createTemporaryObject(componente, pagina, propriedades)
        waitForRendering(pagina)
        return item
    }
    function espiar(alvo, sinal) {
        espiao.target = null
        espiao.signalName = sinal
        espiao.target = alvo
        espiao.clear()
    }

    function test_abasPorToqueESetas() {
        const a = criar(abas)
        espiar(a, "escolhida")
        mouseClick(findChild(a, "aba2"))
        compare(a.indiceAtual, 2)
        compare(espiao.count, 1)
        compare(espiao.signalArguments[0][0], 2)
        mouseClick(findChild(a, "aba2")) // the current tab again: nothing new
        compare(espiao.count, 1)

        findChild(a, "aba2").forceActiveFocus()
        keyClick(Qt.Key_Left)
        compare(a.indiceAtual, 1)
        verify(findChild(a, "aba1").activeFocus, "the focus follows the arrow")
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Left) // already on the first tab
        compare(a.indiceAtual, 0)
        compare(espiao.count, 3)
        compare(findChild(a, "aba0").text, "Informações")
    }

    function test_menuSuspensoEscolhe() {
        const m = criar(suspenso, { indiceAtual: 0 })
        compare(m.text, "Nenhum")
        espiar(m, "escolhido")
        mouseClick(m)
        const menu = findChild(m, "menu")
        tryCompare(menu, "opened", true)
        compare(menu.marcada, 0)
        mouseClick(findChild(menu.contentItem, "opcao2"))
        tryCompare(menu, "visible", false)
        compare(espiao.count, 1)
        compare(espiao.signalArguments[0][0], 2)
        // The owner decides what is shown.
        compare(m.text, "Nenhum")
        m.indiceAtual = 2
        compare(m.text, "Bia")
    }

    function test_campoSelecaoNaoSeDigita() {
        const c = criar(selecao)
        espiar(c, "acionado")
        mouseClick(c)
        compare(espiao.count, 1)
        verify(c.activeFocus)
        keyClick(Qt.Key_A)
        compare(c.text, "14/06/2025 às 20:00")
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Down)
        compare(espiao.count, 4)
    }

    function test_areaTextoCresceComOTexto() {
        const t = criar(area)
        const inicial = t.height
        verify(inicial >= 3 * 24, "three lines high when empty")
        t.text = "um\ndois\ntrês\nquatro\ncinco\nseis"
        waitForRendering(pagina)
        verify(t.height > inicial, "six lines do not fit in three")
    }
}
}
