import QtQuick
import QtTest
import Tarvela

TestCase {
    id: caso
    name: "DialogoConfirmacao"
    when: windowShown
    width: 600
    height: 400

    Component {
        id: componente
        DialogoConfirmacao { title: "Excluir evento?"; texto: "\"Festa\" será excluído junto com convites e checklist."; verbo: "Excluir" }
    }
    SignalSpy { id: sim; signalName: "confirmado" }
    SignalSpy { id: nao; signalName: "recusado" }

    function abrir() {
        const d = createTemporaryObject(componente, caso)
        sim.clear(); nao.clear()
        sim.target = d; nao.target = d
        d.open()
        tryCompare(d, "opened", true)
        return d
    }

    function test_botoes() {
        const d = abrir()
        compare(findChild(d, "cancelar").text, "Cancelar")
        compare(findChild(d, "confirmar").text, "Excluir")
        mouseClick(findChild(d, "confirmar"))
        tryCompare(d, "visible", false)
        compare(sim.count, 1)
        compare(nao.count, 0)

        d.open()
        tryCompare(d, "opened", true)
        mouseClick(findChild(d, "cancelar"))
        tryCompare(d, "visible", false)
        compare(sim.count, 1)
        compare(nao.count, 1)
    }

    function test_dispensarContaComoNao() {
        const d = abrir()
        keyClick(Qt.Key_Escape)
        tryCompare(d, "visible", false)
        compare(nao.count, 1)
        compare(sim.count, 0)

        d.open()
        tryCompare(d, "opened", true)
        mouseClick(caso, 5, 5) // outside the dialog
        tryCompare(d, "visible", false)
        compare(nao.count, 2)
        compare(sim.count, 0)
    }
}
