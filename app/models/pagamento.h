/*
 * Pagamento is a value read by QML as a Q_GADGET. Every property is CONSTANT, so a change means
 * building a new value, usually through fromMap. The three optional fields are exposed through
 * private getters that turn them into QVariant.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

// One confirmed invitation as the payments screen shows it: a `convites` row with its
// professional, category and event embedded. Never written whole.
class Pagamento
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString profissionalNome READ profissionalNome CONSTANT)
    Q_PROPERTY(QVariant categoriaNome READ categoriaNomeQml CONSTANT)
    Q_PROPERTY(QString eventoId READ eventoId CONSTANT)
    Q_PROPERTY(QString eventoNome READ eventoNome CONSTANT)
    Q_PROPERTY(QDateTime inicio READ inicio CONSTANT)
    Q_PROPERTY(QVariant valorFreela READ valorFreelaQml CONSTANT)
    Q_PROPERTY(bool pago READ pago CONSTANT)
    Q_PROPERTY(QVariant pagoEm READ pagoEmQml CONSTANT)

public:
    Pagamento() = default;
    // Every field is taken by value and moved into place. Absent optionals stay empty rather than
    // being given defaults.
    Pagamento(QString id, QString profissionalNome, std::optional<QString> categoriaNome,
              QString eventoId, QString eventoNome, QDateTime inicio,
              std::optional<double> valorFreela, bool pago, std::optional<QDateTime> pagoEm);

    static Pagamento fromMap(const QJsonObject &linha);

    QString id() const { return _id; }
    QString profissionalNome() const { return _profissionalNome; }
    const std::optional<QString> &categoriaNome() const { return _categoriaNome; }
    QString eventoId() const { return _eventoId; }
    QString eventoNome() const { return _eventoNome; }
    QDateTime inicio() const { return _inicio; }
    const std::optional<double> &valorFreela() const { return _valorFreela; }
    bool pago() const { return _pago; }
    const std::optional<QDateTime> &pagoEm() const { return _pagoEm; }

    // The defaulted comparison checks every field in order, including the contents of the
    // optionals.
    bool operator==(const Pagamento &outro) const = default;

private:
    // These are private, yet still usable as READ accessors because the code moc generates runs
    // inside the class.
    QVariant categoriaNomeQml() const;
    QVariant valorFreelaQml() const;
    QVariant pagoEmQml() const;

    QString _id;
    QString _profissionalNome;
    std::optional<QString> _categoriaNome;
    QString _eventoId;
    QString _eventoNome;
    QDateTime _inicio;
    // Empty when the row has no valor_freela, which is not the same as a value of zero.
    std::optional<double> _valorFreela;
    // Starts false so that a default-constructed payment reads as unpaid.
    bool _pago = false;
    std::optional<QDateTime> _pagoEm;
};
