#pragma once

#include <QJsonValue>
#include <QString>

#include <stdexcept>

// Every failure of the backend client derives from BackendError, whose text is what a screen
// shows after "Erro: ".
class BackendError : public std::runtime_error
{
public:
    explicit BackendError(const QString &mensagem)
        : std::runtime_error(mensagem.toStdString()), _mensagem(mensagem)
    {
    }

    QString mensagem() const { return _mensagem; }

private:
    QString _mensagem;
};

// A refused sign-in, sign-up or session refresh. The message is the authentication service's
// own text (shown on the login screen); status 0 means no answer came.
class AuthError : public BackendError
{
public:
    AuthError(const QString &mensagem, QString codigo, int status)
        : BackendError(mensagem), _codigo(std::move(codigo)), _status(status)
    {
    }

    // The service's error code ("invalid_credentials", ...), empty when it gave none.
    QString codigo() const { return _codigo; }
    int status() const { return _status; }

private:
    QString _codigo;
    int _status;
};

// A failed table request, with the fields of the REST interface's error body. Status 0 means
// the request never got an answer (code then empty).
class RequestError : public BackendError
{
public:
    RequestError(QString code, const QString &message, QJsonValue details, QJsonValue hint,
                 int status)
        : BackendError(message), _code(std::move(code)), _details(std::move(details)),
          _hint(std::move(hint)), _status(status)
    {
    }

    QString code() const { return _code; }
    QString message() const { return mensagem(); }
    // Text, null or (for ambiguous embeddings) an array, as the backend sent it.
    QJsonValue details() const { return _details; }
    QJsonValue hint() const { return _hint; }
    int status() const { return _status; }

private:
    QString _code;
    QJsonValue _details;
    QJsonValue _hint;
    int _status;
};

// A server function answered outside 200-299 (status and decoded body), or could not be
// reached at all (status 0, body null).
class FunctionError : public BackendError
{
public:
    FunctionError(int status, QJsonValue body, const QString &mensagem)
        : BackendError(mensagem), _status(status), _body(std::move(body))
    {
    }

    int status() const { return _status; }
    // JSON answers decoded; any other answer as its text; null when there was none.
    QJsonValue body() const { return _body; }

private:
    int _status;
    QJsonValue _body;
};
