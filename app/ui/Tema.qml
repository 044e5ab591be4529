pragma Singleton
import QtQuick
import Tarvela

// The look of every screen in one place: the colour roles of the current
// scheme (light or dark), the type scale, the shapes and the sizes of
// Material Design 3. Components read only from here.
QtObject {
    id: tema

    // "system", "light" or "dark": the appearance the user chose.
    property string modo: "system"
    readonly property bool escuro: modo === "dark" || (modo === "system" && AparenciaSistema.escuro)

    readonly property var esquema: escuro ? _escuro : _claro

    // Colour roles.
    readonly property color primary: esquema.primary
    readonly property color sobrePrimary: esquema.onPrimary
    readonly property color primaryContainer: esquema.primaryContainer
    readonly property color sobrePrimaryContainer: esquema.onPrimaryContainer
    readonly property color secondary: esquema.secondary
    readonly property color sobreSecondary: esquema.onSecondary
    readonly property color secondaryContainer: esquema.secondaryContainer
    readonly property color sobreSecondaryContainer: esquema.onSecondaryContainer
    readonly property color tertiary: esquema.tertiary
    readonly property color tertiaryContainer: esquema.tertiaryContainer
    readonly property color sobreTertiaryContainer: esquema.onTertiaryContainer
    readonly property color error: esquema.error
    readonly property color sobreError: esquema.onError
    readonly property color errorContainer: esquema.errorContainer
    readonly property color sobreErrorContainer: esquema.onErrorContainer
    readonly property color surface: esquema.surface
    readonly property color sobreSurface: esquema.onSurface
    readonly property color sobreSurfaceVariant: esquema.onSurfaceVariant
    readonly property color surfaceContainerLowest: esquema.surfaceContainerLowest
    readonly property color surfaceContainerLow: esquema.surfaceContainerLow
    readonly property color surfaceContainer: esquema.surfaceContainer
    readonly property color surfaceContainerHigh: esquema.surfaceContainerHigh
    readonly property color surfaceContainerHighest: esquema.surfaceContainerHighest
    readonly property color outline: esquema.outline
    readonly property color outlineVariant: esquema.outlineVariant
    readonly property color inverseSurface: esquema.inverseSurface
    readonly property color sobreInverseSurface: esquema.onInverseSurface
    readonly property color inversePrimary: esquema.inversePrimary
    readonly property color scrim: "#000000"
    readonly property color shadow: "#000000"

    // The brand colour, and the component colours that derive from it.
    readonly property color marca: "#F26A1B"
    readonly property color indicadorNavegacao: Qt.rgba(marca.r, marca.g, marca.b, 0.22)
    readonly property color fundoBarraNavegacao: surfaceContainer
    readonly property color fundoTrilhoNavegacao: surfaceContainerLow
    readonly property color fundoCartao: surfaceContainerLow
    readonly property color divisor: outlineVariant
    readonly property color fundoBotaoFlutuante: marca
    readonly property color frenteBotaoFlutuante: "#FFFFFF"

    // State layers: the content colour over a container at these opacities.
    readonly property real camadaHover: 0.08
    readonly property real camadaFoco: 0.10
    readonly property real camadaPressao: 0.10
    readonly property real opacidadeDesabilitadoConteudo: 0.38
    readonly property real opacidadeDesabilitadoContainer: 0.12

    function comOpacidade(cor, opacidade) {
        return Qt.rgba(cor.r, cor.g, cor.b, opacidade)
    }

    // Type scale (Roboto): sizes and line heights in logical pixels.
    readonly property string familia: "Roboto"
    readonly property font displaySmall: Qt.font({ family: familia, pixelSize: 36, capitalization: Font.MixedCase })
    readonly property font headlineLarge: Qt.font({ family: familia, pixelSize: 32, capitalization: Font.MixedCase })
    readonly property font headlineMedium: Qt.font({ family: familia, pixelSize: 28, capitalization: Font.MixedCase })
    readonly property font headlineSmall: Qt.font({ family: familia, pixelSize: 24, capitalization: Font.MixedCase })
    readonly property font titleLarge: Qt.font({ family: familia, pixelSize: 22, capitalization: Font.MixedCase })
    readonly property font titleMedium: Qt.font({ family: familia, pixelSize: 16, weight: Font.Medium, letterSpacing: 0.15, capitalization: Font.MixedCase })
    readonly property font titleSmall: Qt.font({ family: familia, pixelSize: 14, weight: Font.Medium, letterSpacing: 0.1, capitalization: Font.MixedCase })
    readonly property font bodyLarge: Qt.font({ family: familia, pixelSize: 16, letterSpacing: 0.5, capitalization: Font.MixedCase })
    readonly property font bodyMedium: Qt.font({ family: familia, pixelSize: 14, letterSpacing: 0.25, capitalization: Font.MixedCase })
    readonly property font bodySmall: Qt.font({ family: familia, pixelSize: 12, letterSpacing: 0.4, capitalization: Font.MixedCase })
    readonly property font labelLarge: Qt.font({ family: familia, pixelSize: 14, weight: Font.Medium, letterSpacing: 0.1, capitalization: Font.MixedCase })
    readonly property font labelMedium: Qt.font({ family: familia, pixelSize: 12, weight: Font.Medium, letterSpacing: 0.5, capitalization: Font.MixedCase })
    readonly property font labelSmall: Qt.font({ family: familia, pixelSize: 11, weight: Font.Medium, letterSpacing: 0.5, capitalization: Font.MixedCase })

    // Shapes: corner radii.
    readonly property int cantoExtraPequeno: 4
    readonly property int cantoPequeno: 8
    readonly property int cantoMedio: 12
    readonly property int cantoGrande: 16
    readonly property int cantoExtraGrande: 28

    // Sizes.
    readonly property int alturaBarraApp: 64
    readonly property int alturaBarraNavegacao: 80
    readonly property int larguraTrilhoNavegacao: 80
    readonly property int alturaBotao: 40
    readonly property int tamanhoIcone: 24
    readonly property int alturaCampo: 56
    readonly property int margem: 16

    // Tonal-spot schemes of the brand colour with Tarvela's own surface roles.
    readonly property var _claro: ({
        primary: "#F26A1B", "onPrimary": "#FFFFFF",
        primaryContainer: "#FFDBCD", "onPrimaryContainer": "#380D00",
        secondary: "#77574A", "onSecondary": "#FFFFFF",
        secondaryContainer: "#FFDBCD", "onSecondaryContainer": "#2C160C",
        tertiary: "#695E2F", tertiaryContainer: "#F2E2A7", "onTertiaryContainer": "#221B00",
        error: "#BA1A1A", "onError": "#FFFFFF", errorContainer: "#FFDAD6", "onErrorContainer": "#410002",
        surface: "#FFFFFF", "onSurface": "#231A16", "onSurfaceVariant": "#53433E",
        surfaceContainerLowest: "#FFFFFF", surfaceContainerLow: "#FAF9F7",
        surfaceContainer: "#F5F4F1", surfaceContainerHigh: "#EFEDEA",
        surfaceContainerHighest: "#E8E6E2",
        outline: "#85736D", outlineVariant: "#D8C2BA",
        inverseSurface: "#392E2B", "onInverseSurface": "#FFEDE7", inversePrimary: "#FFB596"
    })
    readonly property var _escuro: ({
        primary: "#F26A1B", "onPrimary": "#FFFFFF",
        primaryContainer: "#7B2E0C", "onPrimaryContainer": "#FFDBCD",
        secondary: "#E7BEAE", "onSecondary": "#442A1F",
        secondaryContainer: "#5D4034", "onSecondaryContainer": "#FFDBCD",
        tertiary: "#D5C68E", tertiaryContainer: "#504619", "onTertiaryContainer": "#F2E2A7",
        error: "#FFB4AB", "onError": "#690005", errorContainer: "#93000A", "onErrorContainer": "#FFDAD6",
        surface: "#262624", "onSurface": "#F2F1EC", "onSurfaceVariant": "#D8C2BA",
        surfaceContainerLowest: "#1F1F1D", surfaceContainerLow: "#2B2B29",
        surfaceContainer: "#30302E", surfaceContainerHigh: "#3A3A37",
        surfaceContainerHighest: "#44443F",
        outline: "#A08D86", outlineVariant: "#4A4A46",
        inverseSurface: "#F1DFDA", "onInverseSurface": "#392E2B", inversePrimary: "#9A4522"
    })
}
