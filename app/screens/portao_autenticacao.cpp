/*
 * Tracks whether the data source has a session. It starts from the source's current state,
 * re-reads it on every autenticacaoMudou and emits temSessaoChanged only when the value flips.
 */
#include "screens/portao_autenticacao.h"

#include "screens/fonte_dados.h"

PortaoAutenticacao::PortaoAutenticacao(QObject *parent)
    : PortaoAutenticacao(FonteDados::padrao(), parent)
{
}

PortaoAutenticacao::PortaoAutenticacao(FonteDados &fonte, QObject *parent)
    : QObject(parent), _fonte(&fonte), _temSessao(fonte.temSessao())
{
    connect(_fonte, &FonteDados::autenticacaoMudou, this, &PortaoAutenticacao::aoMudar);
}

void PortaoAutenticacao::aoMudar()
{
    const bool agora = _fonte->temSessao();
    if (agora == _temSessao)
        return;
    _temSessao = agora;
    emit temSessaoChanged();
}
