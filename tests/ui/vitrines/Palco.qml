import QtQuick
import QtQuick.Controls.Material
import Tarvela

// The page every showcase is drawn on: the theme's surface, and Qt's own
// Material controls set to the same scheme.
Rectangle {
    color: Estilo.surface
    Material.theme: Estilo.escuro ? Material.Dark : Material.Light
    Material.accent: Estilo.primary
    Material.primary: Estilo.primary
    Material.background: Estilo.surface
    Material.foreground: Estilo.sobreSurface
}
