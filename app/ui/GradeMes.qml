import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tarvela

// The month view shared by the date and date-range pickers: month and year
// with arrows, a tap on the month name opens the list of years; weekday
// initials and the days in pt_BR. Dates are ISO texts ("aaaa-mm-dd") so that
// no time zone can move them. Marks one day (selecionada) or a period
// (inicio..fim); days outside minimo..maximo cannot be chosen.
Column {
    id: grade

    property int ano: 2025
    property int mes: 0 // 0 = janeiro, as MonthGrid counts
    property string minimo: "2020-01-01"
    property string maximo: "2100-01-01"
    property string selecionada: ""
    property string inicio: ""
    property string fim: ""
    property bool escolhendoAno: false

    signal tocado(string iso)

    readonly property var _local: Qt.locale("pt_BR")
    readonly property string _hoje: iso(new Date().getFullYear(), new Date().getMonth() + 1, new Date().getDate())

    function iso(a, m, d) {
        return String(a).padStart(4, "0") + "-" + String(m).padStart(2, "0") + "-" + String(d).padStart(2, "0")
    }
    function _anoDe(t) { return parseInt(t.substring(0, 4)) }
    function _mesDe(t) { return parseInt(t.substring(5, 7)) - 1 }
    function mostrar(t) { if (t.length === 10) { ano = _anoDe(t); mes = _mesDe(t) } }
    function _mover(delta) {
        const n = ano * 12 + mes + delta
        ano = Math.floor(n / 12)
        mes = n % 12
    }
    readonly property int _indiceMes: ano * 12 + mes
    readonly property bool _podeVoltar: _indiceMes > _anoDe(minimo) * 12 + _mesDe(minimo)
    readonly property bool _podeAvancar: _indiceMes < _anoDe(maximo) * 12 + _mesDe(maximo)

    width: 7 * 44
    spacing: 4

    Item {
        width: parent.width
        height: 48
        T.AbstractButton {
            id: botaoMesAno
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            height: 40
            leftPadding: 12
            rightPadding: 4
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: "Escolher o ano"
            onClicked: grade.escolhendoAno = !grade.escolhendoAno
            contentItem: Row {
                spacing: 2
                Text {
                    text: grade._local.standaloneMonthName(grade.mes, Locale.LongFormat) + " de " + grade.ano
                    font: Estilo.labelLarge
                    color: Estilo.sobreSurfaceVariant
                    anchors.verticalCenter: parent.verticalCenter
                }
                Icone {
                    nome: "arrow_drop_down"
                    rotation: grade.escolhendoAno ? 180 : 0
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            background: Rectangle {
                radius: 20
                color: "transparent"
                CamadaEstado { controle: botaoMesAno }
            }
        }
        Row {
            visible: !grade.escolhendoAno
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            BotaoIcone { icone: "chevron_left"; dica: "Mês anterior"; enabled: grade._podeVoltar; onClicked: grade._mover(-1) }
            BotaoIcone { icone: "chevron_right"; dica: "Próximo mês"; enabled: grade._podeAvancar; onClicked: grade._mover(1) }
        }
    }

    GridView {
        id: anos
        visible: grade.escolhendoAno
        width: parent.width
        height: 6 * 52
        clip: true
        cellWidth: width / 3
        cellHeight: 52
        model: grade._anoDe(grade.maximo) - grade._anoDe(grade.minimo) + 1
        Component.onCompleted: positionViewAtIndex(grade.ano - grade._anoDe(grade.minimo), GridView.Center)
        onVisibleChanged: if (visible) positionViewAtIndex(grade.ano - grade._anoDe(grade.minimo), GridView.Center)
        delegate: Item {
            id: celulaAno
            required property int index
            readonly property int valor: grade._anoDe(grade.minimo) + index
            width: anos.cellWidth
            height: anos.cellHeight
            Botao {
                anchors.centerIn: parent
                width: 72
                height: 36
                leftPadding: 0
                rightPadding: 0
                tipo: celulaAno.valor === grade.ano ? "preenchido" : "texto"
                text: String(celulaAno.valor)
                onClicked: {
                    grade.ano = celulaAno.valor
                    grade.escolhendoAno = false
                }
            }
        }
    }

    DayOfWeekRow {
        visible: !grade.escolhendoAno
        width: parent.width
        locale: grade._local
        delegate: Text {
            required property string narrowName
            text: narrowName
            font: Estilo.bodyLarge
            color: Estilo.sobreSurface
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // MonthGrid always shows six weeks and starts with the week before the
    // 1st when the month begins on the first weekday; that empty week is
    // scrolled away so the days start at the top.
    Item {
        visible: !grade.escolhendoAno
        width: parent.width
        height: 6 * 44
        clip: true

    MonthGrid {
        id: mesGrade
        readonly property bool semanaAnteriorVazia:
            (new Date(grade.ano, grade.mes, 1).getDay() - grade._local.firstDayOfWeek + 7) % 7 === 0
        y: semanaAnteriorVazia ? -44 : 0
        width: parent.width
        height: 6 * 44
        spacing: 0
        month: grade.mes
        year: grade.ano
        locale: grade._local
        delegate: Item {
            id: dia
            required property int day
            required property int month
            required property int year
            readonly property string valor: grade.iso(year, month + 1, day)
            readonly property bool doMes: month === grade.mes
            readonly property bool permitido: valor >= grade.minimo && valor <= grade.maximo
            readonly property bool extremo: valor === grade.selecionada || valor === grade.inicio || valor === grade.fim
            readonly property bool noPeriodo: grade.inicio.length > 0 && grade.fim.length > 0
                                             && valor > grade.inicio && valor < grade.fim
            readonly property bool hoje: valor === grade._hoje
            implicitWidth: 44
            implicitHeight: 44
            opacity: doMes ? 1 : 0

            // The band behind the days of a period.
            Rectangle {
                visible: dia.doMes && (dia.noPeriodo
                         || (grade.fim.length > 0 && grade.inicio !== grade.fim && (dia.valor === grade.inicio || dia.valor === grade.fim)))
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                x: dia.valor === grade.inicio ? parent.width / 2 : 0
                width: dia.valor === grade.inicio || dia.valor === grade.fim ? parent.width / 2 : parent.width
                color: Estilo.secondaryContainer
            }
            MouseArea {
                id: toque
                anchors.centerIn: parent
                width: 40
                height: 40
                enabled: dia.doMes && dia.permitido
                hoverEnabled: true
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: grade.tocado(dia.valor)
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: dia.extremo ? Estilo.primary
                         : toque.containsMouse ? Estilo.comOpacidade(Estilo.sobreSurface, Estilo.camadaHover) : "transparent"
                    border.width: dia.hoje && !dia.extremo ? 1 : 0
                    border.color: Estilo.primary
                }
                Text {
                    anchors.centerIn: parent
                    text: dia.day
                    font: Estilo.bodyLarge
                    color: !dia.permitido ? Estilo.comOpacidade(Estilo.sobreSurface, 0.38)
                         : dia.extremo ? Estilo.sobrePrimary
                         : dia.noPeriodo ? Estilo.sobreSecondaryContainer
                         : dia.hoje ? Estilo.primary : Estilo.sobreSurface
                }
            }
        }
    }
    }
}
