import QtQuick
import QtQuick.Controls
import Tarvela

// Modal date picker of Material Design 3 in pt_BR: pick a day on the month
// view, or switch (keyboard icon) to typing it as dd/mm/aaaa. Dates are ISO
// texts. abrir(iso) shows it; escolhida(iso) answers OK; cancelling or
// dismissing it emits cancelado().
Dialogo {
    id: seletor

    property string minimo: "2020-01-01"
    property string maximo: "2100-01-01"
    property string selecionada: ""
    property bool digitando: false
    property bool _respondido: false

    signal escolhida(string iso)
    signal cancelado()

    function abrir(iso) {
        selecionada = iso
        grade.mostrar(iso.length === 10 ? iso : grade._hoje)
        grade.escolhendoAno = false
        digitando = false
        campo.erro = ""
        campo.text = EntradaDataHora.formatar(iso)
        open()
    }
    function _confirmar() {
        if (digitando) {
            const r = EntradaDataHora.data(campo.text, minimo, maximo)
            if (!r.valida) {
                campo.erro = r.erro
                return
            }
            selecionada = r.data
        }
        if (selecionada.length !== 10)
            return
        _respondido = true
        close()
        escolhida(selecionada)
    }
    function _titulo(iso) {
        if (iso.length !== 10)
            return "Data"
        const d = new Date(parseInt(iso.substring(0, 4)), parseInt(iso.substring(5, 7)) - 1, parseInt(iso.substring(8, 10)))
        return d.toLocaleDateString(Qt.locale("pt_BR"), "ddd, d 'de' MMM")
    }

    onAboutToShow: _respondido = false
    onClosed: if (!_respondido) { _respondido = true; cancelado() }
    onDigitandoChanged: {
        if (digitando) {
            campo.text = EntradaDataHora.formatar(selecionada)
            campo.erro = ""
            campo.forceActiveFocus()
        } else {
            const r = EntradaDataHora.data(campo.text, minimo, maximo)
            if (r.valida) {
                selecionada = r.data
                grade.mostrar(r.data)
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
            text: seletor.digitando ? "Digite a data" : "Selecione a data"
            font: Estilo.labelLarge
            color: Estilo.sobreSurfaceVariant
        }
        Item {
            width: seletor.width - 36
            height: 48
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: seletor._titulo(seletor.selecionada)
                font: Estilo.headlineLarge
                color: Estilo.sobreSurface
            }
            BotaoIcone {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icone: seletor.digitando ? "calendar_today" : "edit"
                dica: seletor.digitando ? "Escolher no calendário" : "Digitar a data"
                onClicked: seletor.digitando = !seletor.digitando
            }
        }
        Divisor { width: seletor.width - 24 }
    }

    contentItem: Item {
        implicitWidth: grade.width
        implicitHeight: seletor.digitando ? campo.implicitHeight + 16 : grade.implicitHeight
        GradeMes {
            id: grade
            objectName: "grade"
            visible: !seletor.digitando
            anchors.horizontalCenter: parent.horizontalCenter
            minimo: seletor.minimo
            maximo: seletor.maximo
            selecionada: seletor.selecionada
            onTocado: iso => seletor.selecionada = iso
        }
        CampoTexto {
            id: campo
            objectName: "campoData"
            visible: seletor.digitando
            y: 12
            width: parent.width - 24
            x: 12
            rotulo: "Data"
            placeholderText: activeFocus ? "dd/mm/aaaa" : ""
            apoio: "dd/mm/aaaa"
            corFundo: Estilo.surfaceContainerHigh
            inputMethodHints: Qt.ImhDigitsOnly
            onTextEdited: erro = ""
            onAccepted: seletor._confirmar()
        }
    }

    botoes: [
        Botao { objectName: "cancelar"; tipo: "texto"; text: "Cancelar"; onClicked: seletor.close() },
        Botao { objectName: "ok"; tipo: "texto"; text: "OK"; onClicked: seletor._confirmar() }
    ]
}
