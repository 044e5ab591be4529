/*
 * Backs the event form by holding editable copies of an event's fields as text and optional
 * values, checking them, and building an Evento that it hands to the data source on save.
 * setEvento fills the fields from an existing event or from defaults. The view then changes them
 * through the setters and invokables, each emitting the signal that groups the properties it
 * touches. Coordinator choices come from profiles loaded asynchronously at construction and follow
 * a leading "Nenhum" entry, so dropdown index i maps to profile i - 1. Saving validates, checks
 * that the end follows the start, marks the form as saving and asks to close only on success.
 */
#include "screens/form_evento_screen.h"

#include "backend/live_stream.h"
#include "formatos.h"
#include "screens/busca_local_dialog.h"
#include "screens/fonte_dados.h"
#include "screens/relogio.h"

#include <QPointer>
#include <QRegularExpression>
#include <QVariantMap>

using namespace Qt::StringLiterals;

// The default form uses the shared data source and clock and starts empty, as for a new event.
FormEventoScreen::FormEventoScreen(QObject *parent)
    : FormEventoScreen(FonteDados::padrao(), *Relogio::padrao(), std::nullopt, parent)
{
}

FormEventoScreen::FormEventoScreen(FonteDados &fonte, Relogio &relogio,
                                   std::optional<Evento> evento, QObject *parent)
    : QObject(parent), _fonte(&fonte), _relogio(&relogio)
{
    // This relies on _relogio already being set in the initializer list, because with no event
    // setEvento reads the clock for the default start.
    setEvento(std::move(evento));
    // Profile loading starts without being awaited; until it finishes the dropdown offers "Nenhum"
    // alone.
    carregarPerfis();
}

QString FormEventoScreen::obrigatorio(const QString &texto)
{
    return texto.trimmed().isEmpty() ? u"Campo obrigatório"_s : QString();
}

QString FormEventoScreen::validarQuantidade(const QString &texto)
{
    // Only an optional sign followed by digits passes, so "1.5", "1e3" or empty text never reach
    // the conversion and stay at 0, which fails.
    static const QRegularExpression inteiro(u"^[+-]?[0-9]+$"_s);
    const QString limpo = texto.trimmed();
    bool ok = false;
    // toLongLong sets ok to false for digits beyond the 64-bit range, which then fails as well.
    // For "  12 " the trimmed text matches, valor is 12 and the result is empty; "0", "-3" and
    // "3000000000" all get the message.
    const qlonglong valor = inteiro.match(limpo).hasMatch() ? limpo.toLongLong(&ok) : 0;
    // The column is a 32-bit integer: a larger count could not be stored.
    if (!ok || valor < 1 || valor > std::numeric_limits<int>::max())
        return u"Informe um número maior que zero"_s;
    return {};
}

QDateTime FormEventoScreen::inicioPadrao(const QDateTime &agora)
{
    const QDateTime local = agora.toLocalTime();
    // The time drops to the start of its hour and one hour is added, so a clock at 14:37 gives
    // 15:00 and one at 23:20 gives 00:00 of the next day.
    return QDateTime(local.date(), QTime(local.time().hour(), 0)).addSecs(3600);
}

QDateTime FormEventoScreen::terminoAposNovoInicio(const QDateTime &inicioAntigo,
                                                  const QDateTime &terminoAntigo,
                                                  const QDateTime &novoInicio)
{
    // For 10:00 to 14:00 the length is four hours, so a new start at 12:00 yields 16:00. A
    // negative length is not carried over: the end becomes one hour after the new start. A zero
    // length keeps the end equal to the start.
    const qint64 duracao = inicioAntigo.msecsTo(terminoAntigo);
    return duracao < 0 ? novoInicio.addSecs(3600) : novoInicio.addMSecs(duracao);
}

QString FormEventoScreen::titulo() const
{
    return editando() ? u"Editar evento"_s : u"Novo evento"_s;
}

QString FormEventoScreen::inicioTexto() const
{
    return Formatos::dataAsHora(_inicio);
}

QString FormEventoScreen::terminoTexto() const
{
    return Formatos::dataAsHora(_termino);
}

QString FormEventoScreen::textoSalvar() const
{
    return _salvando ? u"Salvando..."_s : u"Salvar evento"_s;
}

QVariant FormEventoScreen::eventoQml() const
{
    // QML sees null while the form is creating a new event.
    return _evento ? QVariant::fromValue(*_evento) : QVariant::fromValue(nullptr);
}

void FormEventoScreen::setEventoQml(const QVariant &valor)
{
    // Only a variant holding exactly an Evento is loaded; null, an empty variant or any other type
    // puts the form back into new-event mode.
    if (valor.canConvert<Evento>() && valor.metaType() == QMetaType::fromType<Evento>())
        setEvento(valor.value<Evento>());
    else
        setEvento(std::nullopt);
}

void FormEventoScreen::setEvento(std::optional<Evento> evento)
{
    _evento = std::move(evento);
    if (_evento) {
        _nome = _evento->nome();
        _local = _evento->local();
        _endereco = _evento->localEndereco();
        _placeId = _evento->localPlaceId();
        _lat = _evento->localLat();
        _lng = _evento->localLng();
        // Times are kept in local time, so the pickers and the texts show the user's clock.
        _inicio = _evento->inicio().toLocalTime();
        _termino = _evento->termino().toLocalTime();
        // The count is kept as text, like what the user types, and validarQuantidade checks it
        // again on save.
        _qtd = QString::number(_evento->qtdProfissionais());
        _obs = _evento->observacoes().value_or(QString());
        _coordenadorId = _evento->coordenadorId();
    } else {
        _nome.clear();
        _local.clear();
        _endereco.reset();
        _placeId.reset();
        _lat.reset();
        _lng.reset();
        // A new event starts at the next whole hour, lasts four hours and needs one professional,
        // with no place details and no coordinator.
        _inicio = inicioPadrao(_relogio->agora());
        _termino = _inicio.addSecs(4 * 3600);
        _qtd = u"1"_s;
        _obs.clear();
        _coordenadorId.reset();
    }
    // All four groups are notified because every field may have been replaced.
    emit eventoChanged();
    emit camposChanged();
    emit horariosChanged();
    emit coordenadorChanged();
}

void FormEventoScreen::setNome(const QString &valor)
{
    // An unchanged value emits nothing, so writing back the text just shown does not notify again.
    if (_nome == valor)
        return;
    _nome = valor;
    emit camposChanged();
}

void FormEventoScreen::setQtd(const QString &valor)
{
    if (_qtd == valor)
        return;
    _qtd = valor;
    emit camposChanged();
}

void FormEventoScreen::setObs(const QString &valor)
{
    if (_obs == valor)
        return;
    _obs = valor;
    emit camposChanged();
}

void FormEventoScreen::digitarLocal(const QString &texto)
{
    if (_local == texto)
        return;
    _local = texto;
    // Only a place picked from the search carries an id. Its address, id and coordinates describe
    // that place, so once the name is edited they are dropped; free text typed with no picked
    // place changes nothing else.
    if (_placeId) {
        _placeId.reset();
        _endereco.reset();
        _lat.reset();
        _lng.reset();
    }
    emit camposChanged();
}

void FormEventoScreen::aplicarLocal(const LocalEscolhido &local)
{
    _local = local.nome;
    _endereco = local.endereco;
    _placeId = local.id;
    _lat = local.lat;
    _lng = local.lng;
    emit camposChanged();
}

BuscaLocalDialog *FormEventoScreen::buscarLocal()
{
    // The dialog is a child of this form and starts from the current place text; a chosen place
    // comes back through aplicarLocal.
    auto *dialogo = new BuscaLocalDialog(*_fonte, *_relogio, _local, this);
    connect(dialogo, &BuscaLocalDialog::escolhido, this, &FormEventoScreen::aplicarLocal);
    // The view destroys nothing it did not create: the dialog goes once it is closed.
    connect(dialogo, &BuscaLocalDialog::fechado, dialogo, &QObject::deleteLater);
    return dialogo;
}

void FormEventoScreen::definirInicio(const QDateTime &novoInicio)
{
    // An invalid date-time is ignored, leaving both times as they were.
    if (!novoInicio.isValid())
        return;
    // The end is computed before _inicio is overwritten because it needs the old start to know the
    // event's length.
    _termino = terminoAposNovoInicio(_inicio, _termino, novoInicio);
    _inicio = novoInicio;
    emit horariosChanged();
}

void FormEventoScreen::definirTermino(const QDateTime &novoTermino)
{
    if (!novoTermino.isValid())
        return;
    // There is no check against the start here; _salvar refuses an end that is not after the
    // start.
    _termino = novoTermino;
    emit horariosChanged();
}

QVariantList FormEventoScreen::opcoesCoordenador() const
{
    QVariantList opcoes;
    // Entry 0 is always "Nenhum" with a null value, so profile i appears at option i + 1, the
    // mapping that indiceCoordenador and escolherCoordenador rely on.
    opcoes.append(QVariantMap{{u"valor"_s, QVariant::fromValue(nullptr)}, {u"rotulo"_s, u"Nenhum"_s}});
    for (const Perfil &perfil : _perfis)
        opcoes.append(QVariantMap{{u"valor"_s, perfil.id()}, {u"rotulo"_s, perfil.exibicao()}});
    return opcoes;
}

int FormEventoScreen::indiceCoordenador() const
{
    if (!_coordenadorId)
        return 0;
    // A linear search for the held id, where a match at profile i gives option i + 1.
    for (qsizetype i = 0; i < _perfis.size(); ++i)
        if (_perfis.at(i).id() == *_coordenadorId)
            return int(i) + 1;
    // Held but not among the profiles: shown as "Nenhum", kept unless the user picks another.
    return 0;
}

QString FormEventoScreen::chaveCoordenador() const
{
    // The key changes only with the number of profiles, for example "coord-0" before loading and
    // "coord-3" once three arrive, and it is notified with perfisChanged.
    return u"coord-"_s + QString::number(_perfis.size());
}

void FormEventoScreen::escolherCoordenador(int indice)
{
    // Valid indices run from 0 to the number of profiles inclusive, matching opcoesCoordenador;
    // anything else is ignored.
    if (indice < 0 || indice > _perfis.size())
        return;
    if (indice == 0)
        _coordenadorId.reset();
    else
        _coordenadorId = _perfis.at(indice - 1).id();
    emit coordenadorChanged();
}

QCoro::Task<> FormEventoScreen::carregarPerfis()
{
    // The form may be destroyed while the request is pending, which the QPointer detects; _fonte
    // is read into a local before suspending.
    QPointer self(this);
    FonteDados *fonte = _fonte;
    QList<Perfil> perfis;
    try {
        perfis = co_await fonte->listarPerfis();
    } catch (const std::exception &) {
        // The dropdown offers "Nenhum" alone; the held coordinator is saved unchanged.
        co_return;
    }
    if (!self)
        co_return;
    _perfis = std::move(perfis);
    emit perfisChanged();
    // coordenadorChanged is emitted too because a held coordinator id can only map to a nonzero
    // index once its profile is in the list.
    emit coordenadorChanged();
}

bool FormEventoScreen::validar()
{
    // All three checks run every time, so each field's message is refreshed even when an earlier
    // one fails.
    _erroNome = obrigatorio(_nome);
    _erroLocal = obrigatorio(_local);
    _erroQtd = validarQuantidade(_qtd);
    emit errosChanged();
    return _erroNome.isEmpty() && _erroLocal.isEmpty() && _erroQtd.isEmpty();
}

void FormEventoScreen::salvar()
{
    // While a save is in flight, further calls are ignored; the coroutine is started without being
    // awaited.
    if (_salvando)
        return;
    _salvar();
}

QCoro::Task<> FormEventoScreen::_salvar()
{
    // Field errors reach the view through errosChanged, while a bad time order is reported as a
    // warning; neither failure sets _salvando.
    if (!validar())
        co_return;
    if (!(_termino > _inicio)) {
        emit aviso(u"O término precisa ser depois do início."_s);
        co_return;
    }
    _salvando = true;
    emit salvandoChanged();

    const QString obs = _obs.trimmed();
    // An unchanged time keeps the microseconds it was stored with.
    const Instante inicio = _evento && _evento->inicio() == _inicio ? _evento->inicioExato()
                                                                    : Instante(_inicio);
    const Instante termino = _evento && _evento->termino() == _termino ? _evento->terminoExato()
                                                                       : Instante(_termino);
    // A new event gets no id, the texts are trimmed and an empty observation is sent as absent;
    // toInt stays in range because validar has already accepted _qtd.
    Evento evento(_evento ? _evento->id() : std::nullopt, _nome.trimmed(), _local.trimmed(),
                  inicio, termino, _qtd.trimmed().toInt(),
                  obs.isEmpty() ? std::nullopt : std::optional(obs), _coordenadorId, _endereco,
                  _placeId, _lat, _lng);
    // As in carregarPerfis, the pointer tells whether the form outlived the save.
    QPointer self(this);
    FonteDados *fonte = _fonte;
    try {
        co_await fonte->salvarEvento(std::move(evento));
    } catch (const std::exception &erro) {
        if (!self)
            co_return;
        emit aviso(u"Erro ao salvar: "_s + textoDaFalha(erro));
        // Only a failure resets _salvando so the button works again; after success the flag stays
        // set and the form asks to close.
        _salvando = false;
        emit salvandoChanged();
        co_return;
    }
    if (self)
        emit fechar();
}

QVariantMap FormEventoScreen::valorInicialSeletor(bool paraInicio) const
{
    const QDateTime &momento = paraInicio ? _inicio : _termino;
    // Seconds are not passed on, since the pickers work in hours and minutes.
    return {{u"data"_s, momento.date().toString(Qt::ISODate)},
            {u"hora"_s, momento.time().hour()},
            {u"minuto"_s, momento.time().minute()}};
}

void FormEventoScreen::escolherDataHora(bool paraInicio, const QString &dataIso, int hora,
                                        int minuto)
{
    const QDate dia = QDate::fromString(dataIso, Qt::ISODate);
    const QTime horario(hora, minuto);
    // QTime rejects an hour above 23 or a minute above 59, and fromString rejects a malformed
    // date, so those return early. Both bounds are inclusive, so "2100-01-01" itself is accepted.
    if (!dia.isValid() || !horario.isValid()
        || dia < QDate::fromString(dataMinima, Qt::ISODate)
        || dia > QDate::fromString(dataMaxima, Qt::ISODate))
        return;
    // The value is built in local time with second 0 and passed through definirInicio or
    // definirTermino, so a new start still drags the end along.
    const QDateTime escolhido(dia, horario);
    if (paraInicio)
        definirInicio(escolhido);
    else
        definirTermino(escolhido);
}
