pragma Singleton
import QtQuick
import Tarvela

// The look of every screen in one place: the colour roles of the current
// scheme (Tema.claro or Tema.escuro, as the appearance chosen in Aparencia
// says), the type scale, the shapes and the sizes of Material Design 3.
// Components read only from here.
QtObject {
    id: estilo

    // The appearance in force; follows Aparencia.modo ("Automático (do
    // sistema)" follows the system's light or dark setting).
    property int modo: Aparencia.modo
    readonly property bool escuro: modo === Aparencia.Escuro
                                   || (modo === Aparencia.Sistema && AparenciaSistema.escuro)

    readonly property var esquema: escuro ? Tema.escuro : Tema.claro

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
    readonly property color sobreInverseSurface: esquema.inverseOnSurface
    readonly property color inversePrimary: esquema.inversePrimary
    readonly property color scrim: esquema.scrim
    readonly property color shadow: esquema.shadow

    // The brand colour, and the component colours that derive from it.
    readonly property color marca: Tema.marca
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
}
