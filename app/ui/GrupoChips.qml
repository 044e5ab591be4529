import QtQuick
import Tarvela

// A wrapping row of chips over a list of texts. multipla: false gives a single
// choice (choosing another chip moves the mark; the chosen one cannot be
// turned off), true a multiple choice. selecionados: the indices marked.
Flow {
    id: grupo

    property var opcoes: []
    property bool multipla: false
    property var selecionados: []

    signal alterado(var selecionados)

    spacing: 8

    function _alternar(indice) {
        let novos
        if (multipla) {
            novos = selecionados.indexOf(indice) >= 0
                ? selecionados.filter(i => i !== indice)
                : selecionados.concat([indice]).sort((a, b) => a - b)
        } else {
            novos = [indice]
        }
        if (JSON.stringify(novos) !== JSON.stringify(selecionados)) {
            selecionados = novos
            alterado(novos)
        }
    }

    Repeater {
        model: grupo.opcoes
        delegate: Chip {
            required property var modelData
            required property int index
            text: modelData
            checkable: false
            checked: grupo.selecionados.indexOf(index) >= 0
            onClicked: grupo._alternar(index)
        }
    }
}
