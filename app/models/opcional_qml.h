#pragma once

#include <QVariant>

#include <optional>

// QML has no std::optional: an absent value reaches it as null, a present one as itself.
template<typename T>
QVariant opcionalParaQml(const std::optional<T> &valor)
{
    return valor ? QVariant::fromValue(*valor) : QVariant();
}
