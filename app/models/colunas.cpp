/*
 * Reads typed values from one JSON row and throws ErroConversao, naming the record and the
 * column's dotted path, when a value has the wrong JSON type or fails a range or format check.
 * Absent and null count alike as missing: the optional readers return nothing, the required ones
 * throw, and the boolean with a default returns it. An embedded object gets its own Colunas whose
 * prefix grows at each level. The colunas namespace goes the other way, writing optionals as JSON
 * null.
 */
#include "models/colunas.h"

#include "models/erro_conversao.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QVariant>

#include <cmath>
#include <limits>

Colunas::Colunas(QString registro, QJsonObject linha, QString prefixo)
    : _registro(std::move(registro)), _linha(std::move(linha)), _prefixo(std::move(prefixo))
{
}

void Colunas::falhar(const QString &coluna) const
{
    // The reported column carries the prefix, so prefix "cliente." with column "nome" names
    // "cliente.nome".
    throw ErroConversao(_registro, _prefixo + coluna);
}

std::optional<QJsonValue> Colunas::valor(const QString &coluna) const
{
    const QJsonValue v = _linha.value(coluna);
    // Missing keys and JSON null are merged here, so every reader treats them the same way.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v;
}

QString Colunas::texto(const QString &coluna) const
{
    const auto t = textoOpcional(coluna);
    if (!t)
        falhar(coluna);
    return *t;
}

std::optional<QString> Colunas::textoOpcional(const QString &coluna) const
{
    const auto v = valor(coluna);
    if (!v)
        return std::nullopt;
    if (!v->isString())
        falhar(coluna);
    return v->toString();
}

int Colunas::inteiro(const QString &coluna) const
{
    const auto v = valor(coluna);
    if (!v || !v->isDouble())
        falhar(coluna);
    // Integers parsed from JSON text are held exactly as qint64; a number written with a
    // fraction ("2.0") is a double and counts only when it is a whole number.
    const QVariant bruto = v->toVariant();
    // A value of 2147483648 fits qint64 but not int, so it fails here rather than wrapping.
    if (bruto.typeId() == QMetaType::LongLong) {
        const qint64 n = bruto.toLongLong();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            falhar(coluna);
        return int(n);
    }
    const double d = v->toDouble();
    // Non-finite values and fractions are rejected: 2.5 fails the trunc test, while 2.0 passes and
    // returns 2.
    if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        falhar(coluna);
    return int(d);
}

std::optional<double> Colunas::realOpcional(const QString &coluna) const
{
    const auto v = valor(coluna);
    if (!v)
        return std::nullopt;
    if (!v->isDouble())
        falhar(coluna);
    return v->toDouble();
}

bool Colunas::booleano(const QString &coluna) const
{
    const auto v = valor(coluna);
    if (!v || !v->isBool())
        falhar(coluna);
    return v->toBool();
}

bool Colunas::booleano(const QString &coluna, bool padrao) const
{
    const auto v = valor(coluna);
    if (!v)
        return padrao;
    if (!v->isBool())
        falhar(coluna);
    return v->toBool();
}

Instante Colunas::instante(const QString &coluna) const
{
    const auto i = instanteOpcional(coluna);
    if (!i)
        falhar(coluna);
    return *i;
}

std::optional<Instante> Colunas::instanteOpcional(const QString &coluna) const
{
    const auto v = valor(coluna);
    if (!v)
        return std::nullopt;
    if (!v->isString())
        falhar(coluna);
    const auto i = Instante::lerIso(v->toString());
    if (!i)
        falhar(coluna);
    return i;
}

std::optional<QDate> Colunas::diaOpcional(const QString &coluna) const
{
    const auto v = valor(coluna);
    if (!v)
        return std::nullopt;
    if (!v->isString())
        falhar(coluna);
    // Accepts a bare YYYY-MM-DD or one followed by T, t or a space and anything after it, such as
    // a full timestamp; only the date part is kept, and the text is trimmed first.
    static const QRegularExpression formato(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[Tt ].*)?$)"));
    const auto m = formato.match(v->toString().trimmed());
    if (!m.hasMatch())
        falhar(coluna);
    const QDate dia(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A well-formed but impossible date, such as the 30th of February, gives an invalid QDate and
    // fails here.
    if (!dia.isValid())
        falhar(coluna);
    return dia;
}

std::optional<Colunas> Colunas::embutidaOpcional(const QString &coluna) const
{
    const auto v = valor(coluna);
    if (!v)
        return std::nullopt;
    if (!v->isObject())
        falhar(coluna);
    // The nested reader keeps the same record name and appends "coluna." to the prefix, so its
    // errors point to the embedded column.
    return Colunas(_registro, v->toObject(), _prefixo + coluna + QLatin1Char('.'));
}

Colunas Colunas::embutida(const QString &coluna) const
{
    const auto c = embutidaOpcional(coluna);
    if (!c)
        falhar(coluna);
    return *c;
}

namespace colunas {

QJsonValue textoOuNulo(const std::optional<QString> &texto)
{
    return texto ? QJsonValue(*texto) : QJsonValue(QJsonValue::Null);
}

QJsonValue realOuNulo(const std::optional<double> &valor)
{
    return valor ? QJsonValue(*valor) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> aparadoOpcional(const std::optional<QString> &texto)
{
    if (!texto)
        return std::nullopt;
    // Text that is blank after trimming becomes nothing, so aparadoOuNulo writes null instead of
    // an empty string.
    const QString aparado = texto->trimmed();
    if (aparado.isEmpty())
        return std::nullopt;
    return aparado;
}

QJsonValue aparadoOuNulo(const std::optional<QString> &texto)
{
    return textoOuNulo(aparadoOpcional(texto));
}

} // namespace colunas
