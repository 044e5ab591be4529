/*
 * Builds the light and dark colour schemes from generated tables of role names with light and dark
 * ARGB values, and overrides a few roles with the brand colour and fixed surface tones. A
 * pointer-to-member table links each role name to its EsquemaCores field, so building a scheme and
 * looking a colour up by name both go through it. Each scheme is built on first use and kept for
 * the rest of the program. Aparencia is one instance shared with QML that holds the appearance
 * mode: carregar reads it from an INI file and definir writes it there, and both pass through
 * aplicar, which emits modoChanged only on a real change.
 */
#include "tema.h"

#include "cores_geradas.h"

#include <QJSEngine>
#include <QStandardPaths>

namespace {

using Membro = QColor EsquemaCores::*;

// Pairs a role's text name with the field it fills, so gerado and cor can reach a field by name
// without a switch.
struct PapelMembro
{
    const char *nome;
    Membro membro;
};

constexpr PapelMembro membros[] = {
    {"primary", &EsquemaCores::primary},
    {"onPrimary", &EsquemaCores::onPrimary},
    {"primaryContainer", &EsquemaCores::primaryContainer},
    {"onPrimaryContainer", &EsquemaCores::onPrimaryContainer},
    {"inversePrimary", &EsquemaCores::inversePrimary},
    {"primaryFixed", &EsquemaCores::primaryFixed},
    {"primaryFixedDim", &EsquemaCores::primaryFixedDim},
    {"onPrimaryFixed", &EsquemaCores::onPrimaryFixed},
    {"onPrimaryFixedVariant", &EsquemaCores::onPrimaryFixedVariant},
    {"secondary", &EsquemaCores::secondary},
    {"onSecondary", &EsquemaCores::onSecondary},
    {"secondaryContainer", &EsquemaCores::secondaryContainer},
    {"onSecondaryContainer", &EsquemaCores::onSecondaryContainer},
    {"secondaryFixed", &EsquemaCores::secondaryFixed},
    {"secondaryFixedDim", &EsquemaCores::secondaryFixedDim},
    {"onSecondaryFixed", &EsquemaCores::onSecondaryFixed},
    {"onSecondaryFixedVariant", &EsquemaCores::onSecondaryFixedVariant},
    {"tertiary", &EsquemaCores::tertiary},
    {"onTertiary", &EsquemaCores::onTertiary},
    {"tertiaryContainer", &EsquemaCores::tertiaryContainer},
    {"onTertiaryContainer", &EsquemaCores::onTertiaryContainer},
    {"tertiaryFixed", &EsquemaCores::tertiaryFixed},
    {"tertiaryFixedDim", &EsquemaCores::tertiaryFixedDim},
    {"onTertiaryFixed", &EsquemaCores::onTertiaryFixed},
    {"onTertiaryFixedVariant", &EsquemaCores::onTertiaryFixedVariant},
    {"error", &EsquemaCores::error},
    {"onError", &EsquemaCores::onError},
    {"errorContainer", &EsquemaCores::errorContainer},
    {"onErrorContainer", &EsquemaCores::onErrorContainer},
    {"background", &EsquemaCores::background},
    {"onBackground", &EsquemaCores::onBackground},
    {"surface", &EsquemaCores::surface},
    {"onSurface", &EsquemaCores::onSurface},
    {"surfaceVariant", &EsquemaCores::surfaceVariant},
    {"onSurfaceVariant", &EsquemaCores::onSurfaceVariant},
    {"surfaceDim", &EsquemaCores::surfaceDim},
    {"surfaceBright", &EsquemaCores::surfaceBright},
    {"surfaceContainerLowest", &EsquemaCores::surfaceContainerLowest},
    {"surfaceContainerLow", &EsquemaCores::surfaceContainerLow},
    {"surfaceContainer", &EsquemaCores::surfaceContainer},
    {"surfaceContainerHigh", &EsquemaCores::surfaceContainerHigh},
    {"surfaceContainerHighest", &EsquemaCores::surfaceContainerHighest},
    {"inverseSurface", &EsquemaCores::inverseSurface},
    {"inverseOnSurface", &EsquemaCores::inverseOnSurface},
    {"surfaceTint", &EsquemaCores::surfaceTint},
    {"outline", &EsquemaCores::outline},
    {"outlineVariant", &EsquemaCores::outlineVariant},
    {"shadow", &EsquemaCores::shadow},
    {"scrim", &EsquemaCores::scrim},
};
// This checks only the count. A misspelt name with the right count passes here and is caught only
// by the Q_ASSERT in gerado, which is active in debug builds only.
static_assert(std::size(membros) == cores_geradas::papeis.size(),
              "EsquemaCores must have one member per generated role");

// QColor::fromRgba reads the value as 0xAARRGGBB, so the generated values must carry their alpha
// in the top byte; an alpha byte of zero gives a fully transparent colour.
QColor argb(std::uint32_t valor)
{
    return QColor::fromRgba(valor);
}

// For each generated role this searches the table linearly, which is about 49 by 49 name
// comparisons. That cost is paid once per scheme, because the callers cache the result.
EsquemaCores gerado(bool escuro)
{
    EsquemaCores esquema;
    for (const auto &papel : cores_geradas::papeis) {
        const auto it = std::find_if(std::begin(membros), std::end(membros), [&](const PapelMembro &m) {
            return qstrcmp(m.nome, papel.nome) == 0;
        });
        Q_ASSERT(it != std::end(membros));
        esquema.*(it->membro) = argb(escuro ? papel.escuro : papel.claro);
    }
    return esquema;
}

} // namespace

// The name must match exactly, including case: "Primary" matches nothing. An unknown name gives a
// default-constructed, invalid QColor rather than a fallback colour.
QColor EsquemaCores::cor(const QString &nome) const
{
    for (const auto &m : membros) {
        if (nome == QLatin1String(m.nome))
            return this->*(m.membro);
    }
    return {};
}

QColor corMarca()
{
    return argb(cores_geradas::semente);
}

const EsquemaCores &temaClaro()
{
    // A function-local static is initialised once, even with concurrent callers, so the returned
    // reference stays valid for the whole program.
    static const EsquemaCores esquema = [] {
        EsquemaCores e = gerado(false);
        // The brand orange itself as primary, on white surfaces with warm grey containers;
        // onSurface and outlineVariant stay as generated.
        e.primary = corMarca();
        e.onPrimary = Qt::white;
        e.surface = Qt::white;
        e.surfaceContainerLowest = Qt::white;
        e.surfaceContainerLow = QColor(0xFA, 0xF9, 0xF7);
        e.surfaceContainer = QColor(0xF5, 0xF4, 0xF1);
        e.surfaceContainerHigh = QColor(0xEF, 0xED, 0xEA);
        e.surfaceContainerHighest = QColor(0xE8, 0xE6, 0xE2);
        return e;
    }();
    return esquema;
}

const EsquemaCores &temaEscuro()
{
    // Built once, like the light scheme. This one also replaces onSurface and outlineVariant, so
    // they contrast with the replaced surfaces.
    static const EsquemaCores esquema = [] {
        EsquemaCores e = gerado(true);
        // Neutral charcoal surfaces instead of the generated brown-tinted ones.
        e.primary = corMarca();
        e.onPrimary = Qt::white;
        e.surface = QColor(0x26, 0x26, 0x24);
        e.onSurface = QColor(0xF2, 0xF1, 0xEC);
        e.surfaceContainerLowest = QColor(0x1F, 0x1F, 0x1D);
        e.surfaceContainerLow = QColor(0x2B, 0x2B, 0x29);
        e.surfaceContainer = QColor(0x30, 0x30, 0x2E);
        e.surfaceContainerHigh = QColor(0x3A, 0x3A, 0x37);
        e.surfaceContainerHighest = QColor(0x44, 0x44, 0x3F);
        e.outlineVariant = QColor(0x4A, 0x4A, 0x46);
        return e;
    }();
    return esquema;
}

// Aparencia

namespace {
// The mode is stored under this key at the top level of the INI file, with no group.
const QString chave = QStringLiteral("aparencia");
}

Aparencia::Aparencia(QString arquivoPreferencias, QObject *parent)
    : QObject(parent), _arquivoPreferencias(std::move(arquivoPreferencias))
{
}

Aparencia *Aparencia::instancia()
{
    // Created on first call with the default file and never deleted, so it outlives any QML engine
    // that uses it.
    static Aparencia *unica = new Aparencia(arquivoPreferenciasPadrao());
    return unica;
}

Aparencia *Aparencia::create(QQmlEngine *, QJSEngine *)
{
    Aparencia *unica = instancia();
    // With C++ ownership, the JavaScript garbage collector never deletes the shared instance, even
    // when an engine that received it is destroyed.
    QJSEngine::setObjectOwnership(unica, QJSEngine::CppOwnership);
    return unica;
}

QString Aparencia::arquivoPreferenciasPadrao()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tarvela/preferencias.ini");
}

QString Aparencia::nomeModo(Modo modo)
{
    switch (modo) {
    case Modo::Sistema: return QStringLiteral("system");
    case Modo::Claro: return QStringLiteral("light");
    case Modo::Escuro: return QStringLiteral("dark");
    }
    // Every enumerator returns inside the switch, so this is reached only for a value outside the
    // enum.
    Q_UNREACHABLE();
}

Aparencia::Modo Aparencia::modoPorNome(const QString &nome)
{
    // Sistema needs no check: "system" and any other text, such as "Dark" in the wrong case, fall
    // back to it.
    for (Modo modo : {Modo::Claro, Modo::Escuro}) {
        if (nome == nomeModo(modo))
            return modo;
    }
    return Modo::Sistema;
}

void Aparencia::aplicar(Modo modo)
{
    // Repeating the current mode emits nothing, so a QML binding is not re-evaluated needlessly.
    if (modo == _modo)
        return;
    _modo = modo;
    emit modoChanged(_modo);
}

void Aparencia::carregar()
{
    QSettings preferencias(_arquivoPreferencias, QSettings::IniFormat);
    const QVariant valor = preferencias.value(chave);
    // If the file cannot be read, the current mode is kept. A missing file or key is not an error
    // here: the value comes back invalid, is not a string, and so selects Sistema.
    if (preferencias.status() != QSettings::NoError)
        return;
    aplicar(valor.typeId() == QMetaType::QString ? modoPorNome(valor.toString()) : Modo::Sistema);
}

void Aparencia::definir(Modo modo)
{
    // The mode is applied before saving, so it takes effect even when writing fails. It is also
    // written when it has not changed.
    aplicar(modo);
    QSettings preferencias(_arquivoPreferencias, QSettings::IniFormat);
    preferencias.setValue(chave, nomeModo(modo));
    preferencias.sync(); // a failure only leaves the choice unsaved
}
