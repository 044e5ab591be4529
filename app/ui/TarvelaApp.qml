import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarvela

// The root: the main window with the light and dark themes in the mode that
// Aparencia holds (changing it restyles every screen at once), the pt_BR
// locale, and as its content the authentication gate: without a session the
// sign-in screen, with one the home screen, kept in place as long as the
// session lasts (token refreshes do not recreate it).
ApplicationWindow {
    id: raiz

    // The gate's two screens.
    property Component telaLogin: Component { LoginScreen {} }
    property Component telaInicio: Component { HomeScreen {} }

    title: "tarvela"
    width: 1280
    height: 720
    // The host shows the window once its first frame is ready.
    visible: false
    color: Estilo.surface
    locale: Qt.locale("pt_BR")
    font: Estilo.bodyMedium

    Material.theme: Estilo.escuro ? Material.Dark : Material.Light
    Material.primary: Estilo.primary
    Material.accent: Estilo.primary
    Material.background: Estilo.surface
    Material.foreground: Estilo.sobreSurface

    Loader {
        id: portao
        anchors.fill: parent
        sourceComponent: PortaoAutenticacao.temSessao ? raiz.telaInicio : raiz.telaLogin
    }
}
