import QtQuick
import Tarvela

// The confirmation dialog: a text button "Cancelar" that answers no and a
// filled button with the action's verb that answers yes. Dismissing it (Escape,
// a tap outside) also answers no. Exactly one of confirmado() / recusado() is
// emitted per opening.
Dialogo {
    id: dialogo

    property string texto
    property string verbo: "Confirmar"
    property bool _respondido: false

    signal confirmado()
    signal recusado()

    onAboutToShow: _respondido = false
    onClosed: if (!_respondido) { _respondido = true; recusado() }

    contentItem: Item {
        implicitHeight: textoCorpo.implicitHeight
        Text {
            id: textoCorpo
            width: parent.width
            text: dialogo.texto
            font: Estilo.bodyMedium
            color: Estilo.sobreSurfaceVariant
            wrapMode: Text.Wrap
        }
    }

    botoes: [
        Botao {
            objectName: "cancelar"
            tipo: "texto"
            text: "Cancelar"
            onClicked: dialogo.close()
        },
        Botao {
            objectName: "confirmar"
            tipo: "preenchido"
            text: dialogo.verbo
            onClicked: {
                dialogo._respondido = true
                dialogo.close()
                dialogo.confirmado()
            }
        }
    ]
}
