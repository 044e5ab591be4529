/*
 * Keeps an in-memory list of JSON rows in step with INSERT, UPDATE and DELETE change objects.
 * reset installs a list the backend has already filtered and ordered. apply then finds the
 * affected row by primary key, trying an update's old key first, removes rows that fail the
 * equality filter, and hands the rest to place. place keeps the list in ascending order of the
 * order column using compareValues. compareValues orders timestamps by time, texts by a Brazilian
 * Portuguese collator and numbers by value, with nulls last. A change that arrives without its row
 * asks the caller to reload rather than guess.
 */
#include "backend/live_rows.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A timestamp column as either service writes it ("2025-01-01T10:00:00+00:00",
// "2025-01-01 10:00:00.123456+00"); nothing for any other text.
std::optional<QDateTime> instante(const QString &texto)
{
    // Only the shape is checked here: at least 19 characters, dashes at 4 and 7, and 'T' or a
    // space at 10. Text such as "abc" or "2025/01/01 ..." returns nothing without reaching the
    // parser.
    if (texto.size() < 19 || texto.at(4) != u'-' || texto.at(7) != u'-'
        || (texto.at(10) != u'T' && texto.at(10) != u' '))
        return std::nullopt;
    QString iso = texto;
    // The parser expects 'T' between date and time, so a space separator is rewritten in the copy.
    iso[10] = u'T';
    // A bare "+00" offset is not ISO for the parser.
    const qsizetype sinal = std::max(iso.lastIndexOf(u'+'), iso.lastIndexOf(u'-'));
    // The last '+' or '-' is taken as the offset sign, and the `> 10` test keeps the date's own
    // dashes at 4 and 7 from counting. For "2025-01-01 10:00:00.123456+00" the sign sits 3
    // characters from the end, so ":00" is appended, giving "+00:00".
    if (sinal > 10 && iso.size() - sinal == 3)
        iso.append(u":00"_s);
    const QDateTime valor = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!valor.isValid())
        return std::nullopt;
    return valor;
}

// Built once on first use and shared by every text comparison.
const QCollator &collator()
{
    static const QCollator instancia(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return instancia;
}

// Gives the text form that the filter value is compared with. Numbers use 17 significant digits,
// so 3 becomes "3" and 0.1 becomes "0.10000000000000001". Booleans become "true" or "false".
// Arrays, objects and null give an empty string.
QString textoDeFiltro(const QJsonValue &valor)
{
    if (valor.isString())
        return valor.toString();
    if (valor.isDouble())
        return QString::number(valor.toDouble(), 'g', 17);
    if (valor.isBool())
        return valor.toBool() ? u"true"_s : u"false"_s;
    return {};
}

} // namespace

LiveRows::LiveRows(QStringList primaryKey, QString orderColumn,
                   std::optional<std::pair<QString, QString>> filter)
    : _primaryKey(std::move(primaryKey)), _orderColumn(std::move(orderColumn)),
      _filter(std::move(filter))
{
}

void LiveRows::reset(QList<QJsonObject> rows)
{
    _rows = std::move(rows);
}

int LiveRows::compareValues(const QJsonValue &a, const QJsonValue &b)
{
    const bool aNulo = a.isNull() || a.isUndefined();
    const bool bNulo = b.isNull() || b.isUndefined();
    // Null and undefined are equal to each other and greater than any value, so they sort last.
    // For example, (null, 5) gives 1 and (5, null) gives -1.
    if (aNulo || bNulo)
        return aNulo == bNulo ? 0 : (aNulo ? 1 : -1);
    if (a.isDouble() && b.isDouble()) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.isBool() && b.isBool())
        return int(a.toBool()) - int(b.toBool());
    if (a.isString() && b.isString()) {
        const QString x = a.toString(), y = b.toString();
        // Strings are compared by instant only when both parse as timestamps. A timestamp compared
        // with plain text falls through to collation.
        if (const auto ix = instante(x)) {
            if (const auto iy = instante(y))
                return *ix < *iy ? -1 : (*iy < *ix ? 1 : 0);
        }
        const int c = collator().compare(x, y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Mixed kinds, such as a number against a string, return 0, and place treats that as a tie.
    return 0;
}

// An old_record lacking any key column is not used for lookup.
bool LiveRows::temChave(const QJsonObject &row) const
{
    for (const QString &coluna : _primaryKey)
        if (!row.contains(coluna))
            return false;
    return true;
}

// Compares the key columns with QJsonValue equality. With an empty primary key, every pair of rows
// matches.
bool LiveRows::sameKey(const QJsonObject &a, const QJsonObject &b) const
{
    for (const QString &coluna : _primaryKey)
        if (a.value(coluna) != b.value(coluna))
            return false;
    return true;
}

// Linear scan. The first row with the same key wins, and -1 means none.
qsizetype LiveRows::indexOf(const QJsonObject &row) const
{
    for (qsizetype i = 0; i < _rows.size(); ++i)
        if (sameKey(_rows.at(i), row))
            return i;
    return -1;
}

bool LiveRows::matchesFilter(const QJsonObject &row) const
{
    if (!_filter)
        return true;
    const QJsonValue valor = row.value(_filter->first);
    // A record without the filter column (a column the role cannot read) is not judged here.
    if (valor.isUndefined())
        return true;
    // Example: with filter ("status", "2"), both a number 2 and a string "2" pass.
    return textoDeFiltro(valor) == _filter->second;
}

void LiveRows::place(QJsonObject row, qsizetype previous)
{
    // Without an order column, rows keep arrival order: an existing row is replaced in place and a
    // new one is appended.
    if (_orderColumn.isEmpty()) {
        if (previous >= 0)
            _rows[previous] = std::move(row);
        else
            _rows.append(std::move(row));
        return;
    }
    const QJsonValue chave = row.value(_orderColumn);
    if (previous >= 0) {
        // Still between its neighbours: stays where it is (ties keep the backend's order).
        const bool depoisDoAnterior =
            previous == 0 || compareValues(_rows.at(previous - 1).value(_orderColumn), chave) <= 0;
        const bool antesDoProximo =
            previous + 1 >= _rows.size()
            || compareValues(chave, _rows.at(previous + 1).value(_orderColumn)) <= 0;
        if (depoisDoAnterior && antesDoProximo) {
            _rows[previous] = std::move(row);
            return;
        }
        // The row is removed first, so the binary search below runs over a sorted list that no
        // longer contains it.
        _rows.removeAt(previous);
    }
    // After every row that sorts before or equal to it, so a later row goes after its ties.
    const auto posicao = std::upper_bound(
        _rows.cbegin(), _rows.cend(), chave, [this](const QJsonValue &valor, const QJsonObject &r) {
            return compareValues(valor, r.value(_orderColumn)) < 0;
        });
    // Example: order values [1, 3, 3, 5] and a new 3. upper_bound stops at the 5, so the row lands
    // at index 3, after both existing 3s.
    _rows.insert(posicao - _rows.cbegin(), std::move(row));
}

LiveRows::Result LiveRows::apply(const QJsonObject &change)
{
    const QString tipo = change.value(u"type"_s).toString();
    if (tipo == u"DELETE"_s) {
        const QJsonObject antigo = change.value(u"old_record"_s).toObject();
        // A DELETE without old_record cannot be matched, so the caller reloads. A key not in the
        // list is ignored.
        if (antigo.isEmpty())
            return Result::NeedsReload;
        const qsizetype i = indexOf(antigo);
        if (i < 0)
            return Result::Unchanged;
        _rows.removeAt(i);
        return Result::Changed;
    }
    // Any other change type leaves the list as it is.
    if (tipo != u"INSERT"_s && tipo != u"UPDATE"_s)
        return Result::Unchanged;
    const QJsonValue registro = change.value(u"record"_s);
    // An INSERT or UPDATE whose record is missing or empty asks for a reload.
    if (!registro.isObject() || registro.toObject().isEmpty())
        return Result::NeedsReload;
    const QJsonObject linha = registro.toObject();
    // An update that changed the key is found by its old key; an insert seen again (it was
    // already in the loaded list) is matched by key like an update.
    const QJsonObject antigo = change.value(u"old_record"_s).toObject();
    qsizetype i = -1;
    if (tipo == u"UPDATE"_s && temChave(antigo))
        i = indexOf(antigo);
    if (i < 0)
        i = indexOf(linha);
    // A row that no longer passes the filter is removed if it was listed. One that never was
    // listed is ignored.
    if (!matchesFilter(linha)) {
        if (i < 0)
            return Result::Unchanged;
        _rows.removeAt(i);
        return Result::Changed;
    }
    // Otherwise the row replaces its old entry or is inserted at its ordered position.
    place(linha, i);
    return Result::Changed;
}
