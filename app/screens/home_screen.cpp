/*
 * Loads the signed-in user's profile once, at construction, and turns the answer into a state. The
 * state is Carregando until the answer arrives, then Administrador or Colaborador from the
 * profile, or Falha with the error's text. The selected section and the window width are plain
 * properties written by the view.
 */
#include "screens/home_screen.h"

#include "backend/live_stream.h"
#include "screens/fonte_dados.h"

#include <QFile>
#include <QPointer>

using namespace Qt::StringLiterals;

HomeScreen::HomeScreen(QObject *parent) : HomeScreen(FonteDados::padrao(), parent) {}

HomeScreen::HomeScreen(FonteDados &fonte, QObject *parent) : QObject(parent), _fonte(&fonte)
{
    carregarPerfil();
}

QString HomeScreen::textoFalha() const
{
    if (_estado != Estado::Falha)
        return {};
    return u"Não foi possível carregar seu perfil.\n"_s + _erro;
}

void HomeScreen::selecionar(int secao)
{
    // Sections run from 0 to totalSecoes - 1; an out-of-range or repeated selection emits nothing.
    if (secao < 0 || secao >= totalSecoes || secao == _secao)
        return;
    _secao = secao;
    emit secaoChanged();
}

void HomeScreen::setLargura(qreal largura)
{
    if (qFuzzyCompare(_largura, largura))
        return;
    _largura = largura;
    emit larguraChanged();
}

bool HomeScreen::telaDisponivel(const QString &nome)
{
    // Looks in the compiled resources under the same path that enderecoTela turns into a qrc URL.
    return QFile::exists(u":/qt/qml/Tarvela/"_s + nome + u".qml"_s);
}

QUrl HomeScreen::enderecoTela(const QString &nome)
{
    return QUrl(u"qrc:/qt/qml/Tarvela/"_s + nome + u".qml"_s);
}

void HomeScreen::sair()
{
    _fonte->sair();
}

QVariant HomeScreen::perfilQml() const
{
    return _perfil ? QVariant::fromValue(*_perfil) : QVariant::fromValue(nullptr);
}

QCoro::Task<> HomeScreen::carregarPerfil()
{
    QPointer self(this);
    FonteDados *fonte = _fonte;
    try {
        Perfil perfil = co_await fonte->meuPerfil();
        // If the screen was destroyed during the request, none of its members are touched.
        if (!self)
            co_return;
        _perfil = std::move(perfil);
        _estado = _perfil->ehAdmin() ? Estado::Administrador : Estado::Colaborador;
    } catch (const std::exception &erro) {
        if (!self)
            co_return;
        _erro = textoDaFalha(erro);
        _estado = Estado::Falha;
    }
    // This is reached on success and on failure alike, so Carregando is left exactly once.
    emit estadoChanged();
}
