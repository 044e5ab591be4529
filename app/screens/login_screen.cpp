/*
 * Form logic for signing in and creating an account, bound from QML through its properties. The
 * setters store a field and signal only when it really changes. entrar hands the current mode to
 * the coroutine _entrar, which checks the fields, marks the screen busy, awaits the data source
 * and reports problems through aviso. While busy, entrar and alternarModo do nothing, so only one
 * request runs and the mode cannot flip under it.
 */
#include "screens/login_screen.h"

#include "backend/errors.h"
#include "screens/fonte_dados.h"

#include <QPointer>

using namespace Qt::StringLiterals;

LoginScreen::LoginScreen(QObject *parent) : LoginScreen(FonteDados::padrao(), parent) {}

LoginScreen::LoginScreen(FonteDados &fonte, QObject *parent) : QObject(parent), _fonte(&fonte) {}

QString LoginScreen::textoAcao() const
{
    return _criando ? u"Criar conta"_s : u"Entrar"_s;
}

QString LoginScreen::textoAlternar() const
{
    return _criando ? u"Já tenho conta: entrar"_s : u"Não tenho conta: criar conta"_s;
}

void LoginScreen::setEmail(const QString &valor)
{
    if (_email == valor)
        return;
    _email = valor;
    emit emailChanged();
}

void LoginScreen::setSenha(const QString &valor)
{
    if (_senha == valor)
        return;
    _senha = valor;
    emit senhaChanged();
}

void LoginScreen::setNome(const QString &valor)
{
    if (_nome == valor)
        return;
    _nome = valor;
    emit nomeChanged();
}

void LoginScreen::entrar()
{
    if (_ocupado)
        return;
    _entrar(_criando);
}

void LoginScreen::alternarModo()
{
    if (_ocupado)
        return;
    _criando = !_criando;
    emit criandoChanged();
}

void LoginScreen::definirOcupado(bool valor)
{
    if (_ocupado == valor)
        return;
    _ocupado = valor;
    emit ocupadoChanged();
}

QCoro::Task<> LoginScreen::_entrar(bool criando)
{
    const QString email = _email.trimmed();
    if (!email.contains(u'@') || !email.contains(u'.')) {
        emit aviso(u"Digite um e-mail válido."_s);
        co_return;
    }
    // The password goes as typed: blanks are characters of it.
    const QString senha = _senha;
    // Creating an account needs 8 characters and signing in needs 6, so a 7-character password
    // passes when signing in but is refused with "pelo menos 8" when creating.
    const int minimo = criando ? 8 : 6;
    if (senha.size() < minimo) {
        emit aviso(u"A senha precisa ter pelo menos %1 caracteres."_s.arg(minimo));
        co_return;
    }
    definirOcupado(true);
    // The awaited calls may end with this screen destroyed, so after each await the object is
    // reached only through self.
    QPointer self(this);
    FonteDados *fonte = _fonte;
    try {
        if (criando) {
            const QString nome = _nome.trimmed();
            if (nome.isEmpty()) {
                emit aviso(u"Digite seu nome para criar a conta."_s);
                // The busy flag was set above, so every early return after that point must clear
                // it.
                definirOcupado(false);
                co_return;
            }
            const bool sessaoAberta = co_await fonte->criarConta(email, senha, nome);
            // A false result means no session opened yet, so the user is told to confirm by
            // e-mail.
            if (self && !sessaoAberta)
                emit aviso(u"Conta criada! Confirme pelo link enviado para %1 e depois toque em Entrar."_s
                               .arg(email));
        } else {
            co_await fonte->entrar(email, senha);
        }
    } catch (const AuthError &erro) {
        if (self) {
            emit self->aviso(erro.mensagem());
            self->definirOcupado(false);
        }
        co_return;
    } catch (...) {
        if (self)
            self->definirOcupado(false);
        throw;
    }
    // After a sign-in the gate usually removed this screen already.
    if (self)
        definirOcupado(false);
}
