import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tarvela

// Modal time picker of Material Design 3, 24-hour clock as in pt_BR: point at
// the dial (hours 00–11 on the outer ring, 12–23 on the inner one, then the
// minutes), or switch (keyboard icon) to typing hh:mm. abrir(hora, minuto)
// shows it; escolhida(hora, minuto) answers OK; cancelling or dismissing it
// emits cancelado().
Dialogo {
    id: seletor

    property int hora: 0
    property int minuto: 0
    property bool editandoMinuto: false
    property bool digitando: false
    property bool _respondido: false

    signal escolhida(int hora, int minuto)
    signal cancelado()

    function abrir(h, m) {
        hora = h
        minuto = m
        editandoMinuto = false
        digitando = false
        campo.erro = ""
        open()
    }
    function _doisDigitos(n) { return String(n).padStart(2, "0") }
    function _confirmar() {
        if (digitando) {
            const r = EntradaDataHora.hora(campo.text)
            if (!r.valida) {
                campo.erro = r.erro
                return
            }
            hora = r.hora
            minuto = r.minuto
        }
        _respondido = true
        close()
        escolhida(hora, minuto)
    }

    onAboutToShow: _respondido = false
    onClosed: if (!_respondido) { _respondido = true; cancelado() }
    onDigitandoChanged: {
        if (digitando) {
            campo.text = _doisDigitos(hora) + ":" + _doisDigitos(minuto)
            campo.erro = ""
            campo.forceActiveFocus()
            campo.selectAll()
        } else {
            const r = EntradaDataHora.hora(campo.text)
            if (r.valida) {
                hora = r.hora
                minuto = r.minuto
            }
        }
    }

    larguraPreferida: 328
    leftPadding: 24
    rightPadding: 24
    topPadding: 8

    header: Item {
        implicitHeight: 64
        Text {
            text: seletor.digitando ? "Digite o horário" : "Selecione o horário"
            font: Estilo.labelLarge
            color: Estilo.sobreSurfaceVariant
            x: 24
            y: 28
        }
        BotaoIcone {
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 16
            icone: seletor.digitando ? "schedule" : "keyboard"
            dica: seletor.digitando ? "Escolher no relógio" : "Digitar o horário"
            onClicked: seletor.digitando = !seletor.digitando
        }
    }

    contentItem: Column {
        spacing: 24

        // The time as two boxes: the one being set is highlighted.
        Row {
            visible: !seletor.digitando
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Repeater {
                model: 2
                delegate: Row {
                    id: parte
                    required property int index
                    readonly property bool minutos: index === 1
                    readonly property bool ativa: seletor.editandoMinuto === minutos
                    spacing: 4
                    Text {
                        visible: parte.minutos
                        text: ":"
                        width: 20
                        horizontalAlignment: Text.AlignHCenter
                        font.family: Estilo.familia
                        font.pixelSize: 57
                        color: Estilo.sobreSurface
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    T.AbstractButton {
                        id: caixa
                        width: 96
                        height: 80
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: parte.minutos ? "Minutos" : "Horas"
                        onClicked: seletor.editandoMinuto = parte.minutos
                        background: Rectangle {
                            radius: Estilo.cantoPequeno
                            color: parte.ativa ? Estilo.primaryContainer : Estilo.surfaceContainerHighest
                            CamadaEstado { controle: caixa }
                        }
                        contentItem: Text {
                            text: seletor._doisDigitos(parte.minutos ? seletor.minuto : seletor.hora)
                            font.family: Estilo.familia
                            font.pixelSize: 57
                            color: parte.ativa ? Estilo.sobrePrimaryContainer : Estilo.sobreSurface
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }

        // The dial.
        Rectangle {
            id: mostrador
            objectName: "mostrador"
            visible: !seletor.digitando
            anchors.horizontalCenter: parent.horizontalCenter
            width: 256
            height: 256
            radius: 128
            color: Estilo.surfaceContainerHighest

            readonly property real raioExterno: 104
            readonly property real raioInterno: 68
            readonly property int valorAtual: seletor.editandoMinuto ? seletor.minuto : seletor.hora
            readonly property real anguloAtual: seletor.editandoMinuto ? seletor.minuto * 6 : (seletor.hora % 12) * 30
            readonly property real raioAtual: !seletor.editandoMinuto && seletor.hora >= 12 ? raioInterno : raioExterno

            // The hand, from the centre to the selected value.
            Rectangle {
                x: mostrador.width / 2 - 1
                y: mostrador.height / 2 - mostrador.raioAtual
                width: 2
                height: mostrador.raioAtual
                color: Estilo.primary
                transformOrigin: Item.Bottom
                rotation: mostrador.anguloAtual
            }
            Rectangle {
                width: 8
                height: 8
                radius: 4
                anchors.centerIn: parent
                color: Estilo.primary
            }
            Rectangle {
                width: 48
                height: 48
                radius: 24
                color: Estilo.primary
                x: mostrador.width / 2 + mostrador.raioAtual * Math.sin(mostrador.anguloAtual * Math.PI / 180) - 24
                y: mostrador.height / 2 - mostrador.raioAtual * Math.cos(mostrador.anguloAtual * Math.PI / 180) - 24
            }

            Repeater {
                model: seletor.editandoMinuto ? 12 : 24
                delegate: Text {
                    required property int index
                    readonly property int valor: seletor.editandoMinuto ? index * 5 : index
                    readonly property real raio: !seletor.editandoMinuto && index >= 12 ? mostrador.raioInterno : mostrador.raioExterno
                    readonly property real angulo: (index % 12) * 30 * Math.PI / 180
                    readonly property bool escolhido: valor === mostrador.valorAtual
                    text: seletor.editandoMinuto || index >= 12 || index === 0 ? seletor._doisDigitos(valor) : String(valor)
                    font.family: Estilo.familia
                    font.pixelSize: !seletor.editandoMinuto && index >= 12 ? 14 : 16
                    color: escolhido ? Estilo.sobrePrimary : Estilo.sobreSurface
                    width: 48
                    height: 48
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    x: mostrador.width / 2 + raio * Math.sin(angulo) - 24
                    y: mostrador.height / 2 - raio * Math.cos(angulo) - 24
                }
            }

            MouseArea {
                anchors.fill: parent
                function escolher(mouse) {
                    const dx = mouse.x - width / 2
                    const dy = height / 2 - mouse.y
                    let graus = Math.atan2(dx, dy) * 180 / Math.PI
                    if (graus < 0)
                        graus += 360
                    if (seletor.editandoMinuto) {
                        seletor.minuto = Math.round(graus / 6) % 60
                    } else {
                        const distancia = Math.sqrt(dx * dx + dy * dy)
                        const interno = distancia < (mostrador.raioInterno + mostrador.raioExterno) / 2
                        seletor.hora = Math.round(graus / 30) % 12 + (interno ? 12 : 0)
                    }
                }
                onPressed: mouse => escolher(mouse)
                onPositionChanged: mouse => escolher(mouse)
                onReleased: seletor.editandoMinuto = true
            }
        }

        CampoTexto {
            id: campo
            objectName: "campoHora"
            visible: seletor.digitando
            width: 256
            anchors.horizontalCenter: parent.horizontalCenter
            rotulo: "Horário"
            apoio: "hh:mm"
            corFundo: Estilo.surfaceContainerHigh
            inputMethodHints: Qt.ImhPreferNumbers
            onTextEdited: erro = ""
            onAccepted: seletor._confirmar()
        }
    }

    botoes: [
        Botao { objectName: "cancelar"; tipo: "texto"; text: "Cancelar"; onClicked: seletor.close() },
        Botao { objectName: "ok"; tipo: "texto"; text: "OK"; onClicked: seletor._confirmar() }
    ]
}
