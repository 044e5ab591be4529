/*
 * Drives the place search. digitar records the text and starts _pesquisar, which waits for the
 * pause and drops out if a newer search has begun. It then asks FonteDados and fills the
 * suggestions, message and loading flag. escolher fetches the details of the tapped place, emits
 * them and closes. Once the dialog is closed, no call changes its state.
 */
#include "screens/busca_local_dialog.h"

#include "backend/live_stream.h"
#include "screens/fonte_dados.h"
#include "screens/relogio.h"

#include <QPointer>

using namespace Qt::StringLiterals;

BuscaLocalDialog::BuscaLocalDialog(FonteDados &fonte, Relogio &relogio, QString texto,
                                   QObject *parent)
    : QObject(parent), _fonte(&fonte), _relogio(&relogio),
      _sessao(QString::number(relogio.microssegundosUtc())), _texto(std::move(texto))
{
    // A shorter text starts no search, so the suggestions stay empty until the user types.
    if (_texto.trimmed().size() >= minimoCaracteres)
        _pesquisar(_texto);
}

void BuscaLocalDialog::digitar(const QString &texto)
{
    if (!_aberto)
        return;
    if (_texto != texto) {
        _texto = texto;
        emit textoChanged();
    }
    // The search is started even when the text did not change.
    _pesquisar(texto);
}

void BuscaLocalDialog::escolher(int indice)
{
    if (!_aberto || indice < 0 || indice >= _sugestoes.size())
        return;
    _escolher(_sugestoes.at(indice));
}

void BuscaLocalDialog::cancelar()
{
    fechar();
}

void BuscaLocalDialog::fechar()
{
    // Guarding on _aberto means fechado is emitted only once, whichever path closes the dialog
    // first.
    if (!_aberto)
        return;
    _aberto = false;
    emit fechado();
}

QCoro::Task<> BuscaLocalDialog::_pesquisar(QString texto)
{
    QPointer self(this);
    // Each call takes the next number. After the pause and after the answer, it goes on only if no
    // later call has taken a newer one. For example, with "Rua" followed by "Ruas" within 350 ms,
    // the first call wakes with 1 against 2 and stops.
    const int numero = ++_contador;
    co_await _relogio->esperar(pausa);
    if (!self || !_aberto || numero != _contador)
        co_return;
    // A text under three characters after trimming clears the suggestions without asking the
    // source.
    if (texto.trimmed().size() < minimoCaracteres) {
        definirSugestoes({});
        co_return;
    }
    definirCarregando(true);
    FonteDados *fonte = _fonte;
    try {
        const auto resposta = co_await fonte->sugerirLocais(texto, _sessao);
        if (self && _aberto && numero == _contador) {
            // An empty optional means the search is not configured: the list is cleared and the
            // manual-entry message is shown.
            definirSugestoes(resposta.value_or(QList<SugestaoLocal>()));
            if (!resposta)
                definirMensagem(u"A busca do Google Maps ainda não foi configurada. Digite o local manualmente."_s);
            else if (resposta->isEmpty())
                definirMensagem(u"Nenhum lugar encontrado."_s);
            else
                definirMensagem({});
        }
    } catch (const std::exception &erro) {
        // A failure is shown even when a later search is under way.
        if (self && _aberto)
            definirMensagem(u"Erro na busca: "_s + textoDaFalha(erro));
    }
    if (self && _aberto)
        definirCarregando(false);
}

QCoro::Task<> BuscaLocalDialog::_escolher(SugestaoLocal sugestao)
{
    QPointer self(this);
    FonteDados *fonte = _fonte;
    try {
        // The dialog closes only after the details arrive. A failure leaves it open with the error
        // message.
        const LocalEscolhido local = co_await fonte->detalharLocal(sugestao.id, _sessao);
        if (!self || !_aberto)
            co_return;
        emit escolhido(local);
        fechar();
    } catch (const std::exception &erro) {
        if (self && _aberto)
            definirMensagem(u"Erro: "_s + textoDaFalha(erro));
    }
}

QVariantList BuscaLocalDialog::sugestoesQml() const
{
    QVariantList lista;
    for (const SugestaoLocal &s : _sugestoes)
        lista.append(QVariant::fromValue(s));
    return lista;
}

void BuscaLocalDialog::definirSugestoes(QList<SugestaoLocal> sugestoes)
{
    if (_sugestoes == sugestoes)
        return;
    _sugestoes = std::move(sugestoes);
    emit sugestoesChanged();
}

void BuscaLocalDialog::definirMensagem(const QString &mensagem)
{
    if (_mensagem == mensagem)
        return;
    _mensagem = mensagem;
    emit mensagemChanged();
}

void BuscaLocalDialog::definirCarregando(bool valor)
{
    if (_carregando == valor)
        return;
    _carregando = valor;
    emit carregandoChanged();
}
