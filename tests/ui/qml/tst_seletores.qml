import QtQuick
import QtTest
import Tarvela

TestCase {
    id: caso
    name: "Seletores"
    when: windowShown
    width: 800
    height: 760

    Component { id: data; SeletorData {} }
    Component { id: hora; SeletorHora {} }
    Component { id: periodo; SeletorPeriodo {} }
    SignalSpy { id: escolha; signalName: "escolhida" }
    SignalSpy { id: escolhaPeriodo; signalName: "escolhido" }
    SignalSpy { id: cancelamento; signalName: "cancelado" }

    function preparar(componente, espiao) {
        const s = createTemporaryObject(componente, caso)
        espiao.clear(); cancelamento.clear()
        espiao.target = s; cancelamento.target = s
        return s
    }
    function digitar(campo, texto) {
        campo.forceActiveFocus()
        campo.selectAll()
        keySequence(StandardKey.Delete)
        for (const c of texto)
            keyClick(c)
    }
    function celulaDoDia(grade, iso) {
        const pilha = [grade]
        while (pilha.length) {
            const item = pilha.pop()
            if (item.valor === iso && item.doMes !== undefined && item.doMes)
                return item
            for (let i = 0; i < item.children.length; ++i)
                pilha.push(item.children[i])
        }
        return null
    }

    function test_dataDigitada() {
        const s = preparar(data, escolha)
        s.abrir("2025-06-14")
        tryCompare(s, "opened", true)
        s.digitando = true
        const campo = findChild(s, "campoData")
        compare(campo.text, "14/06/2025")

        digitar(campo, "31/02/2025")
        mouseClick(findChild(s, "ok"))
        compare(campo.erro, "Essa data não existe.")
        verify(s.visible, "uma data inválida não fecha o seletor")
        compare(escolha.count, 0)

        digitar(campo, "01/01/2101")
        keyClick(Qt.Key_Return)
        compare(campo.erro, "Escolha uma data entre 01/01/2020 e 01/01/2100.")

        digitar(campo, "7/9/2026")
        compare(campo.erro, "", "digitar apaga o erro")
        keyClick(Qt.Key_Return)
        tryCompare(s, "visible", false)
        compare(escolha.count, 1)
        compare(escolha.signalArguments[0][0], "2026-09-07")
        compare(cancelamento.count, 0)
    }

    function test_dataTocada() {
        const s = preparar(data, escolha)
        s.abrir("2025-06-14")
        tryCompare(s, "opened", true)
        const grade = findChild(s, "grade")
        const dia = celulaDoDia(grade, "2025-06-03")
        verify(dia)
        mouseClick(dia)
        compare(s.selecionada, "2025-06-03")
        mouseClick(findChild(s, "ok"))
        tryCompare(s, "visible", false)
        compare(escolha.signalArguments[0][0], "2025-06-03")
    }

    function test_dataForaDoPeriodoNaoSeToca() {
        const s = preparar(data, escolha)
        s.minimo = "2025-06-10"
        s.abrir("2025-06-14")
        tryCompare(s, "opened", true)
        mouseClick(celulaDoDia(findChild(s, "grade"), "2025-06-09"))
        compare(s.selecionada, "2025-06-14")
    }

    function test_dataCancelada() {
        const s = preparar(data, escolha)
        s.abrir("2025-06-14")
        tryCompare(s, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(s, "visible", false)
        compare(escolha.count, 0)
        compare(cancelamento.count, 1)
    }

    function test_horaDigitada() {
        const s = preparar(hora, escolha)
        s.abrir(8, 0)
        tryCompare(s, "opened", true)
        s.digitando = true
        const campo = findChild(s, "campoHora")
        compare(campo.text, "08:00")
        digitar(campo, "25:10")
        mouseClick(findChild(s, "ok"))
        verify(campo.erro.length > 0)
        verify(s.visible)
        digitar(campo, "1930")
        mouseClick(findChild(s, "ok"))
        tryCompare(s, "visible", false)
        compare(escolha.signalArguments[0][0], 19)
        compare(escolha.signalArguments[0][1], 30)
    }

    function test_horaNoMostrador() {
        const s = preparar(hora, escolha)
        s.abrir(8, 0)
        tryCompare(s, "opened", true)
        const m = findChild(s, "mostrador")
        const c = m.width / 2
        // Inner ring at three o'clock: 15 h; then the minutes at six o'clock: 30.
        mouseClick(m, c + m.raioInterno, c)
        compare(s.hora, 15)
        verify(s.editandoMinuto, "depois da hora vêm os minutos")
        mouseClick(m, c, c + m.raioExterno)
        compare(s.minuto, 30)
        mouseClick(findChild(s, "ok"))
        tryCompare(s, "visible", false)
        compare(escolha.signalArguments[0][0], 15)
        compare(escolha.signalArguments[0][1], 30)
    }

    function test_periodoTocado() {
        const s = preparar(periodo, escolhaPeriodo)
        s.abrir("", "")
        s.minimo = "2020-01-01"
        tryCompare(s, "opened", true)
        const grade = findChild(s, "grade")
        grade.mostrar("2025-06-01")
        wait(50)
        mouseClick(celulaDoDia(grade, "2025-06-20"))
        mouseClick(celulaDoDia(grade, "2025-06-10")) // before the start: starts over
        compare(s.inicio, "2025-06-10")
        compare(s.fim, "")
        mouseClick(celulaDoDia(grade, "2025-06-12"))
        compare(s.fim, "2025-06-12")
        mouseClick(findChild(s, "salvar"))
        tryCompare(s, "visible", false)
        compare(escolhaPeriodo.signalArguments[0][0], "2025-06-10")
        compare(escolhaPeriodo.signalArguments[0][1], "2025-06-12")
    }

    function test_periodoDigitadoAoContrario() {
        const s = preparar(periodo, escolhaPeriodo)
        s.abrir("2025-06-10", "2025-06-20")
        tryCompare(s, "opened", true)
        s.digitando = true
        digitar(findChild(s, "campoInicio"), "20/06/2025")
        digitar(findChild(s, "campoFim"), "10/06/2025")
        mouseClick(findChild(s, "salvar"))
        compare(findChild(s, "campoFim").erro, "A data final precisa ser igual ou posterior à inicial.")
        verify(s.visible)
        compare(escolhaPeriodo.count, 0)
    }
}
