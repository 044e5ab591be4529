import QtQuick
import QtQuick.Controls
import Tarvela

// Modal date-range picker in pt_BR: the first tap on the month view sets the
// start, the second the end (a day before the start starts over); or type both
// dates as dd/mm/aaaa. Dates are ISO texts. abrir(inicio, fim) shows it;
// escolhido(inicio, fim) answers "Salvar" (a single day gives fim = inicio);
// cancelling or dismissing it emits cancelado().
Dialogo {
    id: seletor

    property string minimo: "2020-01-01"
    property string maximo: "2100-01-01"
    property string inicio: ""
    property string fim: ""
    property bool digitando: false
    property bool _respondido: false

    signal escolhido(string inicio, string fim)
    signal cancelado()

    function abrir(ini, f) {
        inicio = ini
        fim = f
        grade.mostrar(ini.length === 10 ? ini : grade._hoje)
        grade.escolhendoAno = false
        digitando = false
        campoInicio.erro = ""
        campoFim.erro = ""
        open()
    }
    function _tocar(iso) {
        if (inicio.length === 0 || fim.length > 0 || iso < inicio) {
            inicio = iso
            fim = ""
        } else {
            fim = iso
        }
    }
    function _confirmar() {
        if (digitando) {
            const r = EntradaDataHora.periodo(campoInicio.text, campoFim.text, minimo, maximo)
            campoInicio.erro = r.erroInicio
            campoFim.erro = r.erroFim
            if (!r.valido)
                return
            inicio = r.inicio
            fim = r.fim
        }
        if (inicio.length !== 10)
            return
        if (fim.length !== 10)
            fim = inicio
        _respondido = true
        close()
        escolhido(inicio, fim)
    }
    function _curta(iso) {
        if (iso.length !== 10)
            return ""
        const d = new Date(parseInt(iso.substring(0, 4)), parseInt(iso.substring(5, 7)) - 1, parseInt(iso.substring(8, 10)))
        return d.toLocaleDateString(Qt.locale("pt_BR"), "d 'de' MMM")
    }

    onAboutToShow: _respondido = false
    onClosed: if (!_respondido) { _respondido = true; cancelado() }
    onDigitandoChanged: {
        if (digitando) {
            campoInicio.text = EntradaDataHora.formatar(inicio)
            campoFim.text = EntradaDataHora.formatar(fim)
            campoInicio.forceActiveFocus()
        } else {
            const r = EntradaDataHora.periodo(campoInicio.text, campoFim.text, minimo, maximo)
            if (r.valido) {
                inicio = r.inicio
                fim = r.fim
                grade.mostrar(r.inicio)
            }
        }
    }

    larguraPreferida: 360
    leftPadding: 12
    rightPadding: 12
    topPadding: 8

    header: Column {
        leftPadding: 24
        rightPadding: 12
        topPadding: 16
        spacing: 4
        Text {
            text: seletor.digitando ? "Digite o período" : "Selecione o período"
            font: Estilo.labelLarge
            color: Estilo.sobreSurfaceVariant
        }
        Item {
            width: seletor.width - 36
            height: 48
            Text {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.right: alternar.left
                elide: Text.ElideRight
                text: (seletor.inicio.length ? seletor._curta(seletor.inicio) : "Início") + " – "
                      + (seletor.fim.length ? seletor._curta(seletor.fim) : "Fim")
                font: Estilo.headlineSmall
                color: Estilo.sobreSurface
            }
            BotaoIcone {
                id: alternar
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icone: seletor.digitando ? "calendar_today" : "edit"
                dica: seletor.digitando ? "Escolher no calendário" : "Digitar as datas"
                onClicked: seletor.digitando = !seletor.digitando
            }
        }
        Divisor { width: seletor.width - 24 }
    }

    contentItem: Item {
        implicitWidth: grade.width
        implicitHeight: seletor.digitando ? campos.implicitHeight + 16 : grade.implicitHeight
        GradeMes {
            id: grade
            objectName: "grade"
            visible: !seletor.digitando
            anchors.horizontalCenter: parent.horizontalCenter
            minimo: seletor.minimo
            maximo: seletor.maximo
            inicio: seletor.inicio
            fim: seletor.fim
            onTocado: iso => seletor._tocar(iso)
        }
        Column {
            id: campos
            visible: seletor.digitando
            y: 12
            x: 12
            width: parent.width - 24
            spacing: 12
            CampoTexto {
                id: campoInicio
                objectName: "campoInicio"
                width: parent.width
                rotulo: "Data inicial"
                apoio: "dd/mm/aaaa"
                placeholderText: activeFocus ? "dd/mm/aaaa" : ""
                corFundo: Estilo.surfaceContainerHigh
                inputMethodHints: Qt.ImhDigitsOnly
                onTextEdited: erro = ""
                onAccepted: campoFim.forceActiveFocus()
            }
            CampoTexto {
                id: campoFim
                objectName: "campoFim"
                width: parent.width
                rotulo: "Data final"
                apoio: "dd/mm/aaaa"
                placeholderText: activeFocus ? "dd/mm/aaaa" : ""
                corFundo: Estilo.surfaceContainerHigh
                inputMethodHints: Qt.ImhDigitsOnly
                onTextEdited: erro = ""
                onAccepted: seletor._confirmar()
            }
        }
    }

    botoes: [
        Botao { objectName: "cancelar"; tipo: "texto"; text: "Cancelar"; onClicked: seletor.close() },
        Botao { objectName: "salvar"; tipo: "texto"; text: "Salvar"; enabled: seletor.digitando || seletor.inicio.length === 10; onClicked: seletor._confirmar() }
    ]
}
