import QtQuick
import QtTest
import Tarvela

// The components live in a visible page: a TestCase itself is not visible,
// so nothing inside it receives mouse events.
Item {
    id: pagina
    width: 800
    height: 400

TestCase {
    id: caso
    name: "Selecao"
    when: windowShown

    Component { id: chips; GrupoChips { width: 700; opcoes: ["A", "B", "C"] } }
    Component { id: segmentos; BotaoSegmentado { width: 300; opcoes: ["Dia", "Semana", "Mês"] } }
    Component {
        id: barra
        BarraNavegacao {
            width: 400
            destinos: [{ rotulo: "Eventos", icone: "event" }, { rotulo: "Profissionais", icone: "badge" }, { rotulo: "Equipe", icone: "admin_panel_settings" }]
        }
    }
    SignalSpy { id: espiao; signalName: "alterado" }

    // Positioners place their children when the scene is polished.
    function criar(componente, propriedades) {
        const item = createTemporaryObject(componente, pagina, propriedades)
        waitForRendering(pagina)
        return item
    }

    function test_chipsEscolhaUnica() {
        const g = criar(chips, { selecionados: [0] })
        espiao.target = g; espiao.clear()
        mouseClick(g.children[2])
        compare(g.selecionados, [2])
        mouseClick(g.children[2]) // the chosen one stays chosen
        compare(g.selecionados, [2])
        compare(espiao.count, 1)
    }

    function test_chipsEscolhaMultipla() {
        const g = criar(chips, { multipla: true, selecionados: [] })
        mouseClick(g.children[2])
        mouseClick(g.children[0])
        compare(g.selecionados, [0, 2])
        mouseClick(g.children[2])
        compare(g.selecionados, [0])
        mouseClick(g.children[0])
        compare(g.selecionados, [])
    }

    function test_segmentadoMantemUmMarcado() {
        const s = criar(segmentos, { multipla: true, selecionados: [1] })
        mouseClick(s, 250, 20)
        compare(s.selecionados, [1, 2])
        mouseClick(s, 150, 20)
        mouseClick(s, 250, 20)
        compare(s.selecionados, [2], "o último segmento marcado não se desmarca")
        const unico = criar(segmentos, { selecionados: [0], y: 100 })
        mouseClick(unico, 150, 20)
        compare(unico.selecionados, [1])
    }

    function test_barraDeNavegacao() {
        const b = criar(barra, {})
        const escolhas = []
        b.escolhido.connect(i => escolhas.push(i))
        mouseClick(b, 400 * 5 / 6, 40)
        mouseClick(b, 400 / 6, 40)
        compare(escolhas, [2, 0])
    }
}
}
