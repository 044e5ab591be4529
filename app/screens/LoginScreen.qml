import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvela

// Sign-in and account creation. Enter in a field submits nothing: only the buttons act.
Page {
    id: pagina

    background: Rectangle { color: Estilo.surface }

    LoginScreenLogica {
        id: logica
        onAviso: (mensagem) => aviso.mostrar(mensagem)
    }

    Flickable {
        id: rolagem
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, coluna.implicitHeight + 2 * 24)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: coluna
            width: Math.min(400, rolagem.width - 2 * 24)
            x: (rolagem.width - width) / 2
            y: Math.max(24, (rolagem.height - implicitHeight) / 2)
            spacing: Estilo.margem

            Text {
                text: "Tarvela"
                font: Estilo.displaySmall
                color: Estilo.primary
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
                Layout.bottomMargin: 8
            }

            CampoTexto {
                visible: logica.criando
                rotulo: "Nome completo"
                text: logica.nome
                onTextEdited: logica.nome = text
                Layout.fillWidth: true
            }

            CampoTexto {
                rotulo: "E-mail"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: logica.email
                onTextEdited: logica.email = text
                Layout.fillWidth: true
            }

            CampoTexto {
                rotulo: "Senha"
                echoMode: TextInput.Password
                passwordCharacter: "•"
                text: logica.senha
                onTextEdited: logica.senha = text
                Layout.fillWidth: true
            }

            Botao {
                tipo: "preenchido"
                text: logica.textoAcao
                enabled: !logica.ocupado
                onClicked: logica.entrar()
                Layout.fillWidth: true
                Layout.topMargin: 8
            }

            Botao {
                tipo: "texto"
                text: logica.textoAlternar
                enabled: !logica.ocupado
                onClicked: logica.alternarModo()
                Layout.alignment: Qt.AlignHCenter
            }
        }
    }

    Aviso {
        id: aviso
    }
}
