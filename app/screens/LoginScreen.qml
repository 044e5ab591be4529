import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarvela

// Sign-in and account creation. Enter in a field submits nothing: only the buttons act.
Page {
    id: pagina

    // Wide windows show the form on a raised panel; narrow ones on the page itself.
    readonly property bool emPainel: width >= 600
    readonly property color corFundoForm: emPainel ? Estilo.surfaceContainer : Estilo.surface

    background: Rectangle { color: Estilo.surface }

    LoginScreenLogica {
        id: logica
        onAviso: (mensagem) => aviso.mostrar(mensagem)
    }

    Flickable {
        id: rolagem
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, coluna.implicitHeight + 2 * coluna.margemExterna)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            visible: pagina.emPainel
            anchors { fill: coluna; margins: -40 }
            radius: Estilo.cantoExtraGrande
            color: pagina.corFundoForm
        }

        ColumnLayout {
            id: coluna
            readonly property real margemExterna: pagina.emPainel ? 64 : 24
            width: Math.min(400, rolagem.width - 2 * margemExterna)
            x: (rolagem.width - width) / 2
            y: Math.max(margemExterna, (rolagem.height - implicitHeight) / 2)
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
                corFundo: pagina.corFundoForm
                text: logica.nome
                onTextEdited: logica.nome = text
                Layout.fillWidth: true
            }

            CampoTexto {
                rotulo: "E-mail"
                corFundo: pagina.corFundoForm
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: logica.email
                onTextEdited: logica.email = text
                Layout.fillWidth: true
            }

            CampoTexto {
                rotulo: "Senha"
                corFundo: pagina.corFundoForm
                echoMode: TextInput.Password
                passwordCharacter: "•"
                text: logica.senha
                onTextEdited: logica.senha = text
                Layout.fillWidth: true
            }

            Botao {
                objectName: "botaoEntrar"
                tipo: "preenchido"
                text: logica.textoAcao
                enabled: !logica.ocupado
                onClicked: logica.entrar()
                Layout.fillWidth: true
                Layout.topMargin: 8
            }

            Botao {
                objectName: "botaoAlternar"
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
        objectName: "avisoLogin"
    }
}
