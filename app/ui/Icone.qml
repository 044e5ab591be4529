import QtQuick
import Tarvela

// One icon of the Material Icons fonts shipped with the application, filled
// or outlined, by its Material name ("event", "badge", ...).
Text {
    property string nome
    property bool preenchido: true
    property int tamanho: Estilo.tamanhoIcone
    property color cor: Estilo.sobreSurfaceVariant

    text: nome.length > 0 ? Icones.glifo(nome) : ""
    textFormat: Text.PlainText
    font.family: preenchido ? Icones.familiaPreenchida : Icones.familiaContorno
    font.pixelSize: tamanho
    color: cor
    width: tamanho
    height: tamanho
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
