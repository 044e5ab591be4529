#pragma once

#include "models/instante.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reads the columns of one backend row for a record's fromMap. Every failure is an
// ErroConversao naming the record and the column; a column present with a value of the wrong
// type is a failure even when the column is optional.
class Colunas
{
public:
    // `prefixo` names an embedded row in messages ("eventos." gives "eventos.inicio").
    Colunas(QString registro, QJsonObject linha, QString prefixo = {});

    QString texto(const QString &coluna) const;
    std::optional<QString> textoOpcional(const QString &coluna) const;
    int inteiro(const QString &coluna) const;
    std::optional<double> realOpcional(const QString &coluna) const;
    bool booleano(const QString &coluna) const;
    // Missing or null gives `padrao`.
    bool booleano(const QString &coluna, bool padrao) const;
    Instante instante(const QString &coluna) const;
    std::optional<Instante> instanteOpcional(const QString &coluna) const;
    // A calendar day: "yyyy-MM-dd" (a time part after it is ignored), never shifted by a zone.
    std::optional<QDate> diaOpcional(const QString &coluna) const;
    // An embedded related row; missing or null gives nothing.
    std::optional<Colunas> embutidaOpcional(const QString &coluna) const;
    Colunas embutida(const QString &coluna) const;

    [[noreturn]] void falhar(const QString &coluna) const;

private:
    // Nothing when missing or null.
    std::optional<QJsonValue> valor(const QString &coluna) const;

    QString _registro;
    QJsonObject _linha;
    QString _prefixo;
};

// Writing helpers for toMap.
namespace colunas {
QJsonValue textoOuNulo(const std::optional<QString> &texto);
QJsonValue realOuNulo(const std::optional<double> &valor);
// Trimmed; empty after trimming gives null.
QJsonValue aparadoOuNulo(const std::optional<QString> &texto);
std::optional<QString> aparadoOpcional(const std::optional<QString> &texto);
} // namespace colunas
