#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where the administrator's sections put their navigation: a bottom bar on
// narrow windows, a rail at the left from 720 logical pixels on.
class Navegacao : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr qreal kLarguraMinimaTrilho = 720;

    Q_INVOKABLE static bool usaTrilho(qreal largura) { return largura >= kLarguraMinimaTrilho; }
};
