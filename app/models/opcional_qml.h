#pragma once

#include <QVariant>

#include <optional>

// QML has no std::optional: an absent value reaches it as null (an invalid QVariant would be
// undefined), a present one as itself.
template<typename T>
QVariant opcionalParaQml(const std::optional<T> &valor)
{
    return valor ? QVariant::fromValue(*valor) : QVariant::fromValue(nullptr);
}
