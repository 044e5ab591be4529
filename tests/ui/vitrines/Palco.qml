import QtQuick
import QtQuick.Controls.Material
import Tarvela

// The page every showcase is drawn on: the theme's surface, and Qt's own
// Material controls set to the same scheme.
Rectangle {
    color: Tema.surface
    Material.theme: Tema.escuro ? Material.Dark : Material.Light
    Material.accent: Tema.primary
    Material.primary: Tema.primary
    Material.background: Tema.surface
    Material.foreground: Tema.sobreSurface
}
