#pragma once

#include <QString>

#include <optional>

// The amount typed by the user as a non-negative number, or nothing when the text is empty or
// not an amount. Accepts "R$", blanks anywhere and the Brazilian notation (1.234,56); without a
// comma a point is the decimal point (1234.5).
std::optional<double> lerValor(const QString &texto);
