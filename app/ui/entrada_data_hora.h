#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Reads the dates and times typed into the pickers (pt_BR: "dd/mm/aaaa" and
// "hh:mm") and says in Portuguese what is wrong with a text that does not fit.
class EntradaDataHora : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    struct Data {
        std::optional<QDate> data;
        QString erro; // empty when data is present
    };
    struct Hora {
        std::optional<QTime> hora;
        QString erro;
    };
    struct Periodo {
        std::optional<QDate> inicio, fim;
        QString erroInicio, erroFim;
    };

    // Accepts d/m/aaaa with "/", "." or "-" between the parts, or eight digits
    // ddmmaaaa; the date must exist and lie within [minimo, maximo].
    static Data interpretarData(QStringView texto, QDate minimo, QDate maximo);
    // Accepts h:mm, hh:mm, "19h30", "1930", "930" and a bare hour ("19", "19h").
    static Hora interpretarHora(QStringView texto);
    // Both ends as interpretarData, and the end not before the start.
    static Periodo interpretarPeriodo(QStringView inicio, QStringView fim, QDate minimo,
                                      QDate maximo);

    // QML faces. Dates cross as ISO text ("aaaa-mm-dd") so that no time zone
    // conversion can move them a day. Results: {valida, data (ISO), erro} and
    // {valida, hora, minuto, erro}; for a period {valido, inicio, fim, erroInicio, erroFim}.
    Q_INVOKABLE QVariantMap data(const QString &texto, const QString &minimo,
                                 const QString &maximo) const;
    Q_INVOKABLE QVariantMap hora(const QString &texto) const;
    Q_INVOKABLE QVariantMap periodo(const QString &inicio, const QString &fim,
                                    const QString &minimo, const QString &maximo) const;
    // "dd/MM/yyyy" of an ISO date, the form the fields show.
    Q_INVOKABLE QString formatar(const QString &iso) const;
};
