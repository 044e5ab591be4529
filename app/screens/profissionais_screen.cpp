/*
 * Checks a CPF: it collects the digits, rejects any count other than eleven and numbers made of
 * one repeated digit, then checks both check digits.
 */
#include "screens/profissionais_screen.h"

#include <algorithm>
#include <array>

namespace {

// Check digit over the first `n` digits, weights n+1 down to 2.
int digitoVerificador(const std::array<int, 11> &d, int n)
{
    int soma = 0;
    for (int i = 0; i < n; ++i)
        soma += d[i] * (n + 1 - i);
    // For 529.982.247-25 the first sum is 295, and 2950 % 11 gives 2, which is the tenth digit.
    const int resto = soma * 10 % 11;
    return resto == 10 ? 0 : resto;
}

} // namespace

bool cpfValido(const QString &texto)
{
    std::array<int, 11> d{};
    int n = 0;
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9')
            continue;
        if (n == 11)
            return false;
        d[n++] = c.unicode() - u'0';
    }
    if (n != 11)
        return false;
    if (std::all_of(d.begin(), d.end(), [&](int x) { return x == d[0]; }))
        return false;
    return digitoVerificador(d, 9) == d[9] && digitoVerificador(d, 10) == d[10];
}
