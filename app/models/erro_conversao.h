#pragma once

#include <QString>
#include <stdexcept>

// A row from the backend that cannot become a record: a required column missing, null or of
// another type, or a value outside its domain. The whole conversion fails; no row is skipped
// and no default is invented.
class ErroConversao : public std::runtime_error
{
public:
    // "Evento: coluna \"inicio\" ausente ou inválida"
    ErroConversao(const QString &registro, const QString &coluna)
        : ErroConversao(registro, coluna,
                        QStringLiteral("%1: coluna \"%2\" ausente ou inválida").arg(registro, coluna))
    {
    }

    ErroConversao(const QString &registro, const QString &coluna, const QString &mensagem)
        : std::runtime_error(mensagem.toStdString()), _registro(registro), _coluna(coluna),
          _mensagem(mensagem)
    {
    }

    QString registro() const { return _registro; }
    QString coluna() const { return _coluna; }
    QString mensagem() const { return _mensagem; }

private:
    QString _registro;
    QString _coluna;
    QString _mensagem;
};
