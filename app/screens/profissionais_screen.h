#pragma once

#include <QString>

// True when `texto` holds a valid CPF: eleven ASCII digits, not all the same, whose two check
// digits match. Any other character (points, hyphen, blanks) is ignored wherever it stands.
bool cpfValido(const QString &texto);
