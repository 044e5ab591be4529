import QtQuick
import QtTest
import Tarvela

TestCase {
    id: caso
    name: "Aviso"
    when: windowShown
    width: 600
    height: 400

    Component { id: componente; Aviso {} }

    function test_quatroSegundosEmFila() {
        const aviso = createTemporaryObject(componente, caso)
        compare(aviso.duracao, 4000)
        aviso.mostrar("Link copiado")
        aviso.mostrar("Erro ao salvar: sem conexão")
        tryCompare(aviso, "visible", true)
        compare(aviso.textoAtual, "Link copiado")
        wait(3600)
        verify(aviso.visible, "a mensagem some antes dos 4 segundos")
        compare(aviso.textoAtual, "Link copiado")
        // The second message follows the first one, for its own 4 seconds.
        tryCompare(aviso, "textoAtual", "Erro ao salvar: sem conexão", 1500)
        verify(aviso.visible)
        wait(3600)
        verify(aviso.visible)
        tryCompare(aviso, "visible", false, 1500)
    }

    function test_cabeNaJanelaEstreita() {
        const aviso = createTemporaryObject(componente, caso)
        aviso.mostrar("Conta criada! Confirme pelo link enviado para alguem.com.um.nome.comprido@exemplo.com.br e depois toque em Entrar.")
        tryCompare(aviso, "opened", true)
        verify(aviso.width <= caso.width - 2 * Estilo.margem)
        verify(aviso.y + aviso.height <= caso.height)
    }
}
