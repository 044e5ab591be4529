import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarvela

// Sign-in and account creation. Enter in a field submits nothing: only the buttons act.
Page {
    id: pagina

    LoginScreenLogica {
        id: logica
        onAviso: (mensagem) => aviso.mostrar(mensagem)
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(400, pagina.width - 48)
            x: (pagina.width - width) / 2
            y: Math.max(24, (pagina.height - implicitHeight) / 2)
            spacing: 16

            Label {
                text: "Tarvela"
                font.pixelSize: 45
                Layout.alignment: Qt.AlignHCenter
            }

            Label {
                visible: logica.criando
                text: "Nome completo"
                opacity: 0.75
                font.pixelSize: 12
            }
            TextField {
                visible: logica.criando
                placeholderText: "Nome completo"
                text: logica.nome
                onTextEdited: logica.nome = text
                Layout.fillWidth: true
            }

            Label {
                text: "E-mail"
                opacity: 0.75
                font.pixelSize: 12
            }
            TextField {
                placeholderText: "E-mail"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: logica.email
                onTextEdited: logica.email = text
                Layout.fillWidth: true
            }

            Label {
                text: "Senha"
                opacity: 0.75
                font.pixelSize: 12
            }
            TextField {
                placeholderText: "Senha"
                echoMode: TextInput.Password
                passwordCharacter: "•"
                text: logica.senha
                onTextEdited: logica.senha = text
                Layout.fillWidth: true
            }

            Button {
                text: logica.textoAcao
                highlighted: true
                enabled: !logica.ocupado
                onClicked: logica.entrar()
                Layout.fillWidth: true
            }

            Button {
                text: logica.textoAlternar
                flat: true
                enabled: !logica.ocupado
                onClicked: logica.alternarModo()
                Layout.alignment: Qt.AlignHCenter
            }
        }
    }

    AvisoTela {
        id: aviso
    }
}
