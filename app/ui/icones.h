#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The application's icons come from the Material Icons fonts shipped in its
// resources (filled and outlined), so they draw the same on any machine.
// QML asks for an icon by its Material name; the name is mapped to the glyph's
// code point here instead of relying on the fonts' ligatures.
class Icones : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString familiaPreenchida READ familiaPreenchida CONSTANT)
    Q_PROPERTY(QString familiaContorno READ familiaContorno CONSTANT)

public:
    using QObject::QObject;

    static QString familiaPreenchida() { return QStringLiteral("Material Icons"); }
    static QString familiaContorno() { return QStringLiteral("Material Icons Outlined"); }

    // The code point of the named icon, or nothing when the name is unknown.
    static std::optional<char32_t> codigo(QStringView nome);
    static QStringList nomes();

    // The one-character text that draws the named icon; an unknown name gives
    // an empty text and a warning, so a misspelt icon never passes unnoticed.
    Q_INVOKABLE QString glifo(const QString &nome) const;
};
