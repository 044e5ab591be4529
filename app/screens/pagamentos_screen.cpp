#include "screens/pagamentos_screen.h"

#include <QRegularExpression>

#include <cmath>

std::optional<double> lerValor(const QString &texto)
{
    QString limpo;
    limpo.reserve(texto.size());
    for (const QChar c : texto) {
        // Only the upper-case R is part of the currency symbol; "r$ 10" is refused.
        if (c == u'R' || c == u'$' || c.isSpace() || c == QChar(0xFEFF))
            continue;
        limpo.append(c);
    }
    if (limpo.isEmpty())
        return std::nullopt;
    if (limpo.contains(u',')) {
        limpo.remove(u'.');
        limpo.replace(u',', u'.');
    }
    static const QRegularExpression numero(
        QStringLiteral(R"(^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?$)"));
    if (!numero.match(limpo).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double valor = limpo.toDouble(&ok);
    // An exponent can overflow to infinity, which is no amount.
    if (!ok || !std::isfinite(valor) || valor < 0)
        return std::nullopt;
    return valor + 0.0; // "-0" is zero, not a negative zero
}
