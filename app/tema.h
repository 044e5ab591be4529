#pragma once

#include <QColor>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

// Every Material 3 colour role of one theme: the tonal-spot scheme generated from the brand
// colour (cores_geradas.h) with the application's own surfaces and primary on top.
struct EsquemaCores
{
    Q_GADGET
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary CONSTANT)
    Q_PROPERTY(QColor primaryFixed MEMBER primaryFixed CONSTANT)
    Q_PROPERTY(QColor primaryFixedDim MEMBER primaryFixedDim CONSTANT)
    Q_PROPERTY(QColor onPrimaryFixed MEMBER onPrimaryFixed CONSTANT)
    Q_PROPERTY(QColor onPrimaryFixedVariant MEMBER onPrimaryFixedVariant CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor secondaryFixed MEMBER secondaryFixed CONSTANT)
    Q_PROPERTY(QColor secondaryFixedDim MEMBER secondaryFixedDim CONSTANT)
    Q_PROPERTY(QColor onSecondaryFixed MEMBER onSecondaryFixed CONSTANT)
    Q_PROPERTY(QColor onSecondaryFixedVariant MEMBER onSecondaryFixedVariant CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiaryFixed MEMBER tertiaryFixed CONSTANT)
    Q_PROPERTY(QColor tertiaryFixedDim MEMBER tertiaryFixedDim CONSTANT)
    Q_PROPERTY(QColor onTertiaryFixed MEMBER onTertiaryFixed CONSTANT)
    Q_PROPERTY(QColor onTertiaryFixedVariant MEMBER onTertiaryFixedVariant CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor surfaceDim MEMBER surfaceDim CONSTANT)
    Q_PROPERTY(QColor surfaceBright MEMBER surfaceBright CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface CONSTANT)
    Q_PROPERTY(QColor inverseOnSurface MEMBER inverseOnSurface CONSTANT)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)

public:
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor inversePrimary;
    QColor primaryFixed;
    QColor primaryFixedDim;
    QColor onPrimaryFixed;
    QColor onPrimaryFixedVariant;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor secondaryFixed;
    QColor secondaryFixedDim;
    QColor onSecondaryFixed;
    QColor onSecondaryFixedVariant;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor tertiaryFixed;
    QColor tertiaryFixedDim;
    QColor onTertiaryFixed;
    QColor onTertiaryFixedVariant;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor background;
    QColor onBackground;
    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor surfaceDim;
    QColor surfaceBright;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor inverseSurface;
    QColor inverseOnSurface;
    QColor surfaceTint;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;

    // The role called `nome` ("surfaceContainerLow"); an invalid colour for an unknown name.
    QColor cor(const QString &nome) const;
    bool operator==(const EsquemaCores &) const = default;
};

// The brand colour, opaque orange.
QColor corMarca();
// The light and dark schemes, built once on first use.
const EsquemaCores &temaClaro();
const EsquemaCores &temaEscuro();

// The two schemes for QML: Tema.claro.primary, Tema.escuro.surface, Tema.marca.
class Tema : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(EsquemaCores claro READ claro CONSTANT)
    Q_PROPERTY(EsquemaCores escuro READ escuro CONSTANT)
    Q_PROPERTY(QColor marca READ marca CONSTANT)

public:
    using QObject::QObject;
    EsquemaCores claro() const { return temaClaro(); }
    EsquemaCores escuro() const { return temaEscuro(); }
    QColor marca() const { return corMarca(); }
};

// The user's choice of appearance, process-wide and observable, remembered in the local
// preferences store under "aparencia" as "system", "light" or "dark".
class Aparencia : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Modo modo READ modo NOTIFY modoChanged)

public:
    enum class Modo { Sistema, Claro, Escuro };
    Q_ENUM(Modo)

    // A holder whose preferences live in the INI file `arquivoPreferencias` (tests use their own).
    explicit Aparencia(QString arquivoPreferencias, QObject *parent = nullptr);

    // The application's one holder, on the default preferences file.
    static Aparencia *instancia();
    static Aparencia *create(QQmlEngine *, QJSEngine *);
    // tarvela/preferencias.ini in the user's configuration folder.
    static QString arquivoPreferenciasPadrao();

    // "system", "light", "dark".
    static QString nomeModo(Modo modo);
    // Exactly one of the three names, else Sistema.
    static Modo modoPorNome(const QString &nome);

    Modo modo() const { return _modo; }
    QString arquivoPreferencias() const { return _arquivoPreferencias; }

    // Restores the stored choice; a store that cannot be read leaves the mode as it is.
    Q_INVOKABLE void carregar();
    // Applies the choice at once, then stores it; a failed write keeps it for this run only.
    Q_INVOKABLE void definir(Aparencia::Modo modo);

signals:
    void modoChanged(Aparencia::Modo modo);

private:
    void aplicar(Modo modo);

    QString _arquivoPreferencias;
    Modo _modo = Modo::Sistema;
};
