// The event form (defaults, the new-start rule, validators, saving, place details, coordinator)
// and the place search dialog (pause, minimum length, stale answers, shared session), with a
// clock the test moves.

#include "falsos.h"

#include "backend/errors.h"
#include "screens/busca_local_dialog.h"
#include "formatos.h"
#include "screens/form_evento_screen.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Builds a local-time instant in 2025 from month, day, hour and optional minute.
QDateTime local(int mes, int dia, int hora, int minuto = 0)
{
    return QDateTime(QDate(2025, mes, dia), QTime(hora, minuto));
}

// p2 has no name, so its option label falls back to the e-mail; the options put "Nenhum" first and
// these profiles after in this order, making p2 index 2.
QList<Perfil> perfis()
{
    return {Perfil(u"p1"_s, u"Ana"_s, u"ana@site.com"_s, u"admin"_s),
            Perfil(u"p2"_s, {}, u"bia@site.com"_s, u"colaborador"_s)};
}

// A saved event from 20:00 to 23:00 on 14 June with every optional field filled, coordinator p2 by
// default, so edits can be checked for what they keep.
Evento existente(std::optional<QString> coordenador = u"p2"_s)
{
    return Evento(u"e1"_s, u"Festa"_s, u"Praça da Sé"_s, local(6, 14, 20), local(6, 14, 23), 5,
                  u"Levar crachás"_s, coordenador, u"Praça da Sé, São Paulo"_s, u"place-1"_s,
                  -23.55, -46.63);
}

// A suggestion with the given id and name and "São Paulo" as its third field.
SugestaoLocal sugestao(QString id, QString nome)
{
    return {std::move(id), std::move(nome), u"São Paulo"_s};
}

} // namespace

class TstFormEvento : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void editingStartsFromEvent();
    void newStart_data();
    void newStart();
    void pickers_data();
    void pickers();
    void quantity_data();
    void quantity();
    void required_data();
    void required();
    void save_invalidSendsNothing();
    void save_endNotAfterStart();
    void save_newEvent();
    void save_failureKeepsFields();
    void save_formGoneDuringSave();
    void place_typingClearsDetails();
    void place_pickedThroughDialog();
    void coordinator_keptWhenMissing();
    void coordinator_profilesFailed();

    void search_pauseSendsLatestOnly();
    void search_shortTextClearsList();
    void search_onOpening_data();
    void search_onOpening();
    void search_answers_data();
    void search_answers();
    void search_staleAnswerDropped();
    void search_staleFailureShown();
    void search_sessionShared();
    void search_pickFailureKeepsOpen();
    void search_closedDialogIgnoresAnswers();
};

void TstFormEvento::defaults_data()
{
    // agora is the clock's time; inicio and termino are the defaults a new event's form must start
    // with.
    QTest::addColumn<QDateTime>("agora");
    QTest::addColumn<QDateTime>("inicio");
    QTest::addColumn<QDateTime>("termino");
    // The default start is the next whole hour after the clock and the end four hours later: 14:35
    // gives 15:00 to 19:00.
    QTest::newRow("14:35") << local(6, 14, 14, 35) << local(6, 14, 15) << local(6, 14, 19);
    // At 23:10 the next whole hour is midnight, so both ends move to the 15th.
    QTest::newRow("23:10") << local(6, 14, 23, 10) << local(6, 15, 0) << local(6, 15, 4);
    // The same rollover at year end carries the date into 2026.
    QTest::newRow("23:10 on the last day of the year")
        << QDateTime(QDate(2025, 12, 31), QTime(23, 10)) << QDateTime(QDate(2026, 1, 1), QTime(0, 0))
        << QDateTime(QDate(2026, 1, 1), QTime(4, 0));
    // A clock exactly on the hour still moves to the following hour: 09:00 gives 10:00, not 09:00.
    QTest::newRow("whole hour") << local(6, 14, 9, 0) << local(6, 14, 10) << local(6, 14, 14);
}

void TstFormEvento::defaults()
{
    QFETCH(QDateTime, agora);
    QFETCH(QDateTime, inicio);
    QFETCH(QDateTime, termino);
    FonteFalsa fonte;
    RelogioFalso relogio(agora);
    // std::nullopt as the event puts the form in creation mode, with title "Novo evento" and
    // quantity "1".
    FormEventoScreen form(fonte, relogio, std::nullopt);
    QCOMPARE(form.inicio(), inicio);
    QCOMPARE(form.termino(), termino);
    QCOMPARE(form.titulo(), u"Novo evento"_s);
    QCOMPARE(form.qtd(), u"1"_s);
    QCOMPARE(form.textoSalvar(), u"Salvar evento"_s);
    // The start text is whatever Formatos::dataAsHora makes of the default start, so the two stay
    // in step.
    QCOMPARE(form.inicioTexto(), Formatos::dataAsHora(inicio));
}

void TstFormEvento::editingStartsFromEvent()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    // Given an event, the form starts from its fields, not the clock's defaults: the clock says 1
    // June but the start stays 14 June 20:00.
    FormEventoScreen form(fonte, relogio, existente());
    QCOMPARE(form.titulo(), u"Editar evento"_s);
    QCOMPARE(form.nome(), u"Festa"_s);
    QCOMPARE(form.local(), u"Praça da Sé"_s);
    QCOMPARE(form.enderecoTexto(), u"Praça da Sé, São Paulo"_s);
    QCOMPARE(form.qtd(), u"5"_s);
    QCOMPARE(form.obs(), u"Levar crachás"_s);
    QCOMPARE(form.inicio(), local(6, 14, 20));
    // The edit form's date text is day/month/year followed by "às" and the time.
    QCOMPARE(form.inicioTexto(), u"14/06/2025 às 20:00"_s);
}

void TstFormEvento::newStart_data()
{
    QTest::addColumn<QDateTime>("inicio");
    QTest::addColumn<QDateTime>("termino");
    QTest::addColumn<QDateTime>("novoInicio");
    QTest::addColumn<QDateTime>("novoTermino");
    // Moving the start keeps the event's length: three hours from 20:00 to 23:00, so a new start
    // at 22:00 on the 20th ends at 01:00 on the 21st.
    QTest::newRow("3-hour event to another day")
        << local(6, 14, 20) << local(6, 14, 23) << local(6, 20, 22) << local(6, 21, 1);
    // When the end sits before the start, here two hours before, a new start gets an end one hour
    // after it: 09:00 gives 10:00.
    QTest::newRow("end had been set before start")
        << local(6, 14, 20) << local(6, 14, 18) << local(6, 20, 9) << local(6, 20, 10);
    // An end equal to the start keeps a length of zero, so 09:00 gives 09:00.
    QTest::newRow("zero length stays zero")
        << local(6, 14, 20) << local(6, 14, 20) << local(6, 20, 9) << local(6, 20, 9);
}

void TstFormEvento::newStart()
{
    QFETCH(QDateTime, inicio);
    QFETCH(QDateTime, termino);
    QFETCH(QDateTime, novoInicio);
    QFETCH(QDateTime, novoTermino);
    FonteFalsa fonte;
    // The clock is set to the first start only so the form can be built; definirInicio overwrites
    // the default right after.
    RelogioFalso relogio(inicio);
    FormEventoScreen form(fonte, relogio, std::nullopt);
    form.definirInicio(inicio);
    form.definirTermino(termino);
    // definirTermino takes the end as given, even one earlier than the start.
    QCOMPARE(form.termino(), termino);
    form.definirInicio(novoInicio);
    QCOMPARE(form.inicio(), novoInicio);
    QCOMPARE(form.termino(), novoTermino);
}

// What the date and time pickers start from and what their answer does: the start keeps the
// event's length, the end is taken alone, and a day the pickers do not offer changes nothing.
void TstFormEvento::pickers_data()
{
    QTest::addColumn<bool>("paraInicio");
    QTest::addColumn<QString>("dia");
    QTest::addColumn<int>("hora");
    QTest::addColumn<int>("minuto");
    QTest::addColumn<QDateTime>("inicio");
    QTest::addColumn<QDateTime>("termino");
    QTest::newRow("start to another day")
        << true << u"2025-06-20"_s << 9 << 15 << local(6, 20, 9, 15) << local(6, 20, 12, 15);
    QTest::newRow("end before the start is kept")
        << false << u"2025-06-14"_s << 18 << 0 << local(6, 14, 20) << local(6, 14, 18);
    QTest::newRow("first day offered")
        << true << u"2020-01-01"_s << 0 << 0 << QDateTime(QDate(2020, 1, 1), QTime(0, 0))
        << QDateTime(QDate(2020, 1, 1), QTime(3, 0));
    QTest::newRow("last day offered")
        << false << u"2100-01-01"_s << 23 << 59 << local(6, 14, 20)
        << QDateTime(QDate(2100, 1, 1), QTime(23, 59));
    QTest::newRow("day before the first") << true << u"2019-12-31"_s << 10 << 0
                                          << local(6, 14, 20) << local(6, 14, 23);
    QTest::newRow("day after the last") << false << u"2100-01-02"_s << 10 << 0
                                        << local(6, 14, 20) << local(6, 14, 23);
    QTest::newRow("no such day") << true << u"2025-02-30"_s << 10 << 0 << local(6, 14, 20)
                                 << local(6, 14, 23);
    QTest::newRow("no such time") << false << u"2025-06-20"_s << 24 << 0 << local(6, 14, 20)
                                  << local(6, 14, 23);
}

void TstFormEvento::pickers()
{
    QFETCH(bool, paraInicio);
    QFETCH(QString, dia);
    QFETCH(int, hora);
    QFETCH(int, minuto);
    QFETCH(QDateTime, inicio);
    QFETCH(QDateTime, termino);
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    FormEventoScreen form(fonte, relogio, existente());
    // The pickers open at the existing event's start or end: 14 June at 20:00 for the start, 23:00
    // for the end, with the date as "yyyy-MM-dd".
    const QVariantMap partida = form.valorInicialSeletor(paraInicio);
    QCOMPARE(partida.value(u"data"_s).toString(), u"2025-06-14"_s);
    QCOMPARE(partida.value(u"hora"_s).toInt(), paraInicio ? 20 : 23);
    QCOMPARE(partida.value(u"minuto"_s).toInt(), 0);

    // Traced on the rows: a start at 9:15 on the 20th moves the end to 12:15, three hours on; an
    // end of 18:00 stays before the 20:00 start; 2020-01-01 and 2100-01-01 are accepted, the days
    // just outside them, 30 February and hour 24 are not.
    form.escolherDataHora(paraInicio, dia, hora, minuto);
    QCOMPARE(form.inicio(), inicio);
    QCOMPARE(form.termino(), termino);
    // A picked time carries zero seconds.
    QCOMPARE(form.inicio().time().second(), 0);
}

void TstFormEvento::quantity_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("aceita");
    // Only whole numbers above zero pass: zero, negatives, decimals with either separator, empty
    // text and words all fail with the same message.
    QTest::newRow("0") << u"0"_s << false;
    QTest::newRow("-2") << u"-2"_s << false;
    QTest::newRow("2,5") << u"2,5"_s << false;
    QTest::newRow("2.5") << u"2.5"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("letters") << u"doze"_s << false;
    // Eleven digits, more than a 32-bit int holds, are rejected as well.
    QTest::newRow("beyond the column") << u"99999999999"_s << false;
    QTest::newRow("12") << u"12"_s << true;
    QTest::newRow("1") << u"1"_s << true;
}

void TstFormEvento::quantity()
{
    QFETCH(QString, texto);
    QFETCH(bool, aceita);
    // validarQuantidade returns an empty string for accepted text and the error message otherwise;
    // it is static, so it needs no form.
    QCOMPARE(FormEventoScreen::validarQuantidade(texto),
             aceita ? QString() : u"Informe um número maior que zero"_s);
}

void TstFormEvento::required_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("aceita");
    // A null string, an empty one and one of spaces and tabs all fail; text with blanks around it
    // passes, so the check looks at the trimmed text.
    QTest::newRow("absent") << QString() << false;
    QTest::newRow("empty") << u""_s << false;
    QTest::newRow("blanks") << u"  \t "_s << false;
    QTest::newRow("text") << u" Festa "_s << true;
}

void TstFormEvento::required()
{
    QFETCH(QString, texto);
    QFETCH(bool, aceita);
    QCOMPARE(FormEventoScreen::obrigatorio(texto), aceita ? QString() : u"Campo obrigatório"_s);
}

void TstFormEvento::save_invalidSendsNothing()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 14, 14, 35));
    FormEventoScreen form(fonte, relogio, std::nullopt);
    // Every field is checked on save, not just the first bad one: the blank name and the zero
    // quantity both get their messages, while "Praça" passes.
    form.setNome(u"   "_s);
    form.digitarLocal(u"Praça"_s);
    form.setQtd(u"0"_s);
    form.salvar();
    QCOMPARE(form.erroNome(), u"Campo obrigatório"_s);
    QCOMPARE(form.erroLocal(), QString());
    QCOMPARE(form.erroQtd(), u"Informe um número maior que zero"_s);
    // With any field invalid nothing reaches salvarEvento and the form never enters the saving
    // state.
    QVERIFY(fonte.de(u"salvarEvento"_s).isEmpty());
    QVERIFY(!form.salvando());
}

void TstFormEvento::save_endNotAfterStart()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 14, 14, 35));
    FormEventoScreen form(fonte, relogio, std::nullopt);
    QSignalSpy avisos(&form, &FormEventoScreen::aviso);
    form.setNome(u"Festa"_s);
    form.digitarLocal(u"Praça"_s);
    // An end equal to the start is not after it, so the save stops with a notice even though every
    // field is valid.
    form.definirTermino(form.inicio());
    form.salvar();
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos[0][0].toString(), u"O término precisa ser depois do início."_s);
    QVERIFY(fonte.de(u"salvarEvento"_s).isEmpty());
}

void TstFormEvento::save_newEvent()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 14, 14, 35));
    FormEventoScreen form(fonte, relogio, std::nullopt);
    QSignalSpy fechamentos(&form, &FormEventoScreen::fechar);
    // The form asks for profiles as soon as it is built; answering lets escolherCoordenador(2)
    // pick p2, since index 0 is "Nenhum".
    fonte.ultima(u"listarPerfis"_s)->responder(QVariant::fromValue(perfis()));
    form.setNome(u"  Festa junina "_s);
    form.digitarLocal(u" Praça da Sé "_s);
    form.setQtd(u"12"_s);
    form.setObs(u"   "_s);
    form.escolherCoordenador(2);
    form.salvar();
    // While the request is pending the form reports salvando and the button text changes.
    QVERIFY(form.salvando());
    QCOMPARE(form.textoSalvar(), u"Salvando..."_s);
    // The disabled button: a second save sends nothing.
    form.salvar();
    QCOMPARE(fonte.de(u"salvarEvento"_s).size(), 1);

    const Evento salvo = fonte.ultima(u"salvarEvento"_s)->argumentos[0].value<Evento>();
    // A new event is sent without an id; name and place are trimmed, a blank observation becomes
    // absent, and a typed place carries no place id.
    QCOMPARE(salvo.id(), std::nullopt);
    QCOMPARE(salvo.nome(), u"Festa junina"_s);
    QCOMPARE(salvo.local(), u"Praça da Sé"_s);
    // Start and end are still the defaults from the 14:35 clock, 15:00 and 19:00.
    QCOMPARE(salvo.inicio(), local(6, 14, 15));
    QCOMPARE(salvo.termino(), local(6, 14, 19));
    QCOMPARE(salvo.qtdProfissionais(), 12);
    QCOMPARE(salvo.observacoes(), std::nullopt);
    QCOMPARE(salvo.coordenadorId(), std::optional(u"p2"_s));
    QCOMPARE(salvo.localPlaceId(), std::nullopt);

    QCOMPARE(fechamentos.size(), 0);
    // The form closes only when the save succeeds.
    fonte.ultima(u"salvarEvento"_s)->responder();
    QCOMPARE(fechamentos.size(), 1);
}

void TstFormEvento::save_failureKeepsFields()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    FormEventoScreen form(fonte, relogio, existente());
    QSignalSpy avisos(&form, &FormEventoScreen::aviso);
    QSignalSpy fechamentos(&form, &FormEventoScreen::fechar);
    form.setNome(u"Festa 2"_s);
    form.salvar();
    const Evento salvo = fonte.ultima(u"salvarEvento"_s)->argumentos[0].value<Evento>();
    // Editing updates by id and keeps the place details.
    QCOMPARE(salvo.id(), std::optional(u"e1"_s));
    QCOMPARE(salvo.localPlaceId(), std::optional(u"place-1"_s));
    QCOMPARE(salvo.localLat(), std::optional(-23.55));
    QCOMPARE(salvo.observacoes(), std::optional(u"Levar crachás"_s));
    // On failure the form stays open, shows "Erro ao salvar: " followed by the message, leaves
    // saving mode and keeps what was typed.
    fonte.ultima(u"salvarEvento"_s)->falhar(RequestError(u"23514"_s, u"violação de restrição"_s, {}, {}, 400));

    QCOMPARE(fechamentos.size(), 0);
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos[0][0].toString(), u"Erro ao salvar: violação de restrição"_s);
    QVERIFY(!form.salvando());
    QCOMPARE(form.nome(), u"Festa 2"_s);
    // It can be saved again.
    form.salvar();
    // Leaving saving mode is what lets a second salvar send a new request.
    QCOMPARE(fonte.de(u"salvarEvento"_s).size(), 2);
}

void TstFormEvento::save_formGoneDuringSave()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    // Built with new so the form can be deleted while both its save and its profile list are
    // pending.
    auto *form = new FormEventoScreen(fonte, relogio, existente());
    int sinais = 0;
    connect(form, &FormEventoScreen::aviso, this, [&] { ++sinais; });
    connect(form, &FormEventoScreen::fechar, this, [&] { ++sinais; });
    form->salvar();
    delete form;
    // Both late answers, a failure and a profile list, arrive after the form is gone and must
    // raise neither aviso nor fechar.
    fonte.ultima(u"salvarEvento"_s)->falhar(RequestError({}, u"sem rede"_s, {}, {}, 0));
    fonte.ultima(u"listarPerfis"_s)->responder(QVariant::fromValue(perfis()));
    QCOMPARE(sinais, 0);
}

void TstFormEvento::place_typingClearsDetails()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    FormEventoScreen form(fonte, relogio, existente());
    QCOMPARE(form.placeId(), std::optional(u"place-1"_s));
    // Typing in the place field, even one added character, drops the address, place id and
    // coordinates that came with the event.
    form.digitarLocal(u"Praça da Sé!"_s);
    QCOMPARE(form.enderecoTexto(), QString());
    QCOMPARE(form.placeId(), std::nullopt);
    QCOMPARE(form.lat(), std::nullopt);
    QCOMPARE(form.lng(), std::nullopt);
    form.salvar();
    // The saved event carries the typed text and none of the dropped details.
    const Evento salvo = fonte.ultima(u"salvarEvento"_s)->argumentos[0].value<Evento>();
    QCOMPARE(salvo.local(), u"Praça da Sé!"_s);
    QCOMPARE(salvo.localEndereco(), std::nullopt);
    QCOMPARE(salvo.localPlaceId(), std::nullopt);
    QCOMPARE(salvo.localLat(), std::nullopt);
}

void TstFormEvento::place_pickedThroughDialog()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    FormEventoScreen form(fonte, relogio, std::nullopt);
    form.digitarLocal(u"Ibirapuera"_s);
    // The search dialog opens with the field's current text and searches it after the 350 ms
    // pause.
    BuscaLocalDialog *dialogo = form.buscarLocal();
    QCOMPARE(dialogo->texto(), u"Ibirapuera"_s);
    relogio.avancar(350ms);
    fonte.ultima(u"sugerirLocais"_s)->responder(QVariant::fromValue(
        QList<SugestaoLocal>{sugestao(u"pl-9"_s, u"Parque Ibirapuera"_s)}));
    // Picking a suggestion asks detalharLocal for the place; its answer closes the dialog and
    // fills the form.
    dialogo->escolher(0);
    fonte.ultima(u"detalharLocal"_s)->responder(QVariant::fromValue(
        LocalEscolhido{u"pl-9"_s, u"Parque Ibirapuera"_s, u"Av. Pedro Álvares Cabral"_s, -23.58, std::nullopt}));
    QVERIFY(!dialogo->aberto());
    // Setting the field from the search is not typing: the details stay.
    QCOMPARE(form.local(), u"Parque Ibirapuera"_s);
    QCOMPARE(form.enderecoTexto(), u"Av. Pedro Álvares Cabral"_s);
    QCOMPARE(form.placeId(), std::optional(u"pl-9"_s));
    QCOMPARE(form.lat(), std::optional(-23.58));
    // Coordinates come through as given, so a missing longitude stays missing beside a present
    // latitude.
    QCOMPARE(form.lng(), std::nullopt);

    // Cancelling a later search changes nothing.
    BuscaLocalDialog *outro = form.buscarLocal();
    outro->cancelar();
    QCOMPARE(form.placeId(), std::optional(u"pl-9"_s));
}

void TstFormEvento::coordinator_keptWhenMissing()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    FormEventoScreen form(fonte, relogio, existente(u"p-antigo"_s));
    // Before profiles arrive the coordinator options have key "coord-0"; once rebuilt from the
    // answer the key reads "coord-2".
    QCOMPARE(form.chaveCoordenador(), u"coord-0"_s);
    fonte.ultima(u"listarPerfis"_s)->responder(QVariant::fromValue(perfis()));
    QCOMPARE(form.chaveCoordenador(), u"coord-2"_s);
    const QVariantList opcoes = form.opcoesCoordenador();
    // Three options: "Nenhum" and the two profiles; p-antigo is not among them.
    QCOMPARE(opcoes.size(), 3);
    QCOMPARE(opcoes[0].toMap().value(u"rotulo"_s).toString(), u"Nenhum"_s);
    QCOMPARE(opcoes[1].toMap().value(u"rotulo"_s).toString(), u"Ana"_s);
    QCOMPARE(opcoes[2].toMap().value(u"rotulo"_s).toString(), u"bia@site.com"_s);
    // Shown as "Nenhum", saved unchanged.
    QCOMPARE(form.indiceCoordenador(), 0);
    form.salvar();
    QCOMPARE(fonte.ultima(u"salvarEvento"_s)->argumentos[0].value<Evento>().coordenadorId(),
             std::optional(u"p-antigo"_s));
    // The save is failed so the form leaves saving mode and accepts another salvar.
    fonte.ultima(u"salvarEvento"_s)->falhar(RequestError({}, u"x"_s, {}, {}, 500));

    // Picking "Nenhum" explicitly clears it.
    form.escolherCoordenador(0);
    form.salvar();
    QCOMPARE(fonte.ultima(u"salvarEvento"_s)->argumentos[0].value<Evento>().coordenadorId(),
             std::nullopt);
}

void TstFormEvento::coordinator_profilesFailed()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    FormEventoScreen form(fonte, relogio, existente(u"p2"_s));
    fonte.ultima(u"listarPerfis"_s)->falhar(RequestError({}, u"sem rede"_s, {}, {}, 0));
    // With the profile list failed only "Nenhum" is offered, yet saving keeps p2, the same rule as
    // a coordinator missing from the list.
    QCOMPARE(form.opcoesCoordenador().size(), 1);
    QCOMPARE(form.indiceCoordenador(), 0);
    form.salvar();
    QCOMPARE(fonte.ultima(u"salvarEvento"_s)->argumentos[0].value<Evento>().coordenadorId(),
             std::optional(u"p2"_s));
}

void TstFormEvento::search_pauseSendsLatestOnly()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    // Built with empty text, so only the typing below starts searches.
    BuscaLocalDialog dialogo(fonte, relogio, QString());
    // Each change restarts the 350 ms pause: "Pra" at 0 ms and "Praça" at 200 ms send nothing at
    // 549 ms and one search for "Praça" at 550 ms, 350 ms after the last change.
    dialogo.digitar(u"Pra"_s);
    relogio.avancar(200ms);
    dialogo.digitar(u"Praça"_s);
    relogio.avancar(349ms);
    QVERIFY(fonte.de(u"sugerirLocais"_s).isEmpty());
    relogio.avancar(1ms);
    QCOMPARE(fonte.de(u"sugerirLocais"_s).size(), 1);
    QCOMPARE(fonte.ultima(u"sugerirLocais"_s)->argumentos[0].toString(), u"Praça"_s);
    // The dialog is loading from the moment the request goes out.
    QVERIFY(dialogo.carregando());
    relogio.avancar(1000ms);
    // Another second passes with no second request: a pause fires once.
    QCOMPARE(fonte.de(u"sugerirLocais"_s).size(), 1);
}

void TstFormEvento::search_shortTextClearsList()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    BuscaLocalDialog dialogo(fonte, relogio, QString());
    dialogo.digitar(u"Praça"_s);
    relogio.avancar(350ms);
    fonte.ultima(u"sugerirLocais"_s)->responder(QVariant::fromValue(QList<SugestaoLocal>{}));
    // An empty answer shows "Nenhum lugar encontrado."; a later answer with results clears that
    // message.
    QCOMPARE(dialogo.mensagem(), u"Nenhum lugar encontrado."_s);

    dialogo.digitar(u"Praça X"_s);
    relogio.avancar(350ms);
    fonte.ultima(u"sugerirLocais"_s)->responder(QVariant::fromValue(
        QList<SugestaoLocal>{sugestao(u"a"_s, u"Praça X"_s)}));
    QCOMPARE(dialogo.sugestoes().size(), 1);
    QCOMPARE(dialogo.mensagem(), QString());
    // A short text empties the list without a request.
    dialogo.digitar(u"Pr "_s);
    relogio.avancar(350ms);
    // Still two calls: "Pr " trimmed is two characters, under the three a search needs, yet the
    // earlier suggestion is gone.
    QCOMPARE(fonte.de(u"sugerirLocais"_s).size(), 2);
    QVERIFY(dialogo.sugestoes().isEmpty());

    dialogo.digitar(u"Praça Y"_s);
    relogio.avancar(350ms);
    fonte.ultima(u"sugerirLocais"_s)->responder(QVariant::fromValue(QList<SugestaoLocal>{}));
    QCOMPARE(dialogo.mensagem(), u"Nenhum lugar encontrado."_s);
    // Clearing the call log makes the next check cover calls of any kind, not only searches.
    fonte.chamadas.clear();
    // A previous "Nenhum lugar encontrado." stays.
    dialogo.digitar(u"ab   "_s);
    relogio.avancar(350ms);
    QVERIFY(fonte.chamadas.isEmpty());
    QVERIFY(dialogo.sugestoes().isEmpty());
    QCOMPARE(dialogo.mensagem(), u"Nenhum lugar encontrado."_s);
    // A short text does not set the loading mark.
    QVERIFY(!dialogo.carregando());
}

void TstFormEvento::search_onOpening_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("buscas");
    // On opening the text is trimmed before the length check too: " ab  " counts as two characters
    // and searches nothing; "abc" searches after the pause and is sent as given.
    QTest::newRow("ab") << u"ab"_s << 0;
    QTest::newRow("ab with blanks") << u" ab  "_s << 0;
    QTest::newRow("abc") << u"abc"_s << 1;
}

void TstFormEvento::search_onOpening()
{
    QFETCH(QString, texto);
    QFETCH(int, buscas);
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    BuscaLocalDialog dialogo(fonte, relogio, texto);
    relogio.avancar(350ms);
    QCOMPARE(fonte.de(u"sugerirLocais"_s).size(), buscas);
    if (buscas)
        QCOMPARE(fonte.ultima(u"sugerirLocais"_s)->argumentos[0].toString(), texto);
}

void TstFormEvento::search_answers_data()
{
    QTest::addColumn<bool>("configurado");
    QTest::addColumn<bool>("falha");
    QTest::addColumn<QString>("mensagem");
    // A null answer, responder() with no value, means the place search is not configured; an empty
    // list means nothing was found; a failure shows "Erro na busca: " and the error's message.
    QTest::newRow("not configured")
        << false << false
        << u"A busca do Google Maps ainda não foi configurada. Digite o local manualmente."_s;
    QTest::newRow("no suggestions") << true << false << u"Nenhum lugar encontrado."_s;
    QTest::newRow("function error")
        << true << true << u"Erro na busca: Exception: OVER_QUERY_LIMIT"_s;
}

void TstFormEvento::search_answers()
{
    QFETCH(bool, configurado);
    QFETCH(bool, falha);
    QFETCH(QString, mensagem);
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    BuscaLocalDialog dialogo(fonte, relogio, u"Praça"_s);
    relogio.avancar(350ms);
    Chamada *chamada = fonte.ultima(u"sugerirLocais"_s);
    if (falha)
        chamada->falhar(BackendError(u"Exception: OVER_QUERY_LIMIT"_s));
    else if (configurado)
        chamada->responder(QVariant::fromValue(QList<SugestaoLocal>{}));
    else
        chamada->responder();
    // In all three cases the list ends empty and loading ends.
    QCOMPARE(dialogo.mensagem(), mensagem);
    QVERIFY(dialogo.sugestoes().isEmpty());
    QVERIFY(!dialogo.carregando());
}

void TstFormEvento::search_staleAnswerDropped()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    BuscaLocalDialog dialogo(fonte, relogio, QString());
    dialogo.digitar(u"Praça"_s);
    relogio.avancar(350ms);
    Chamada *primeira = fonte.ultima(u"sugerirLocais"_s);
    // Typing again makes the first request stale even before the new pause ends.
    dialogo.digitar(u"Praça da"_s);
    // The first answer arrives after the user typed again.
    primeira->responder(QVariant::fromValue(QList<SugestaoLocal>{sugestao(u"a"_s, u"Velha"_s)}));
    // The stale list is discarded, leaving no suggestions and no message.
    QVERIFY(dialogo.sugestoes().isEmpty());
    QCOMPARE(dialogo.mensagem(), QString());
    // Any request that comes back clears the loading mark.
    QVERIFY(!dialogo.carregando());

    relogio.avancar(350ms);
    fonte.ultima(u"sugerirLocais"_s)->responder(
        QVariant::fromValue(QList<SugestaoLocal>{sugestao(u"b"_s, u"Nova"_s)}));
    // Only the answer to the latest request fills the list.
    QCOMPARE(dialogo.sugestoes().size(), 1);
    QCOMPARE(dialogo.sugestoes()[0].nome, u"Nova"_s);
}

void TstFormEvento::search_staleFailureShown()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    BuscaLocalDialog dialogo(fonte, relogio, QString());
    dialogo.digitar(u"Praça"_s);
    relogio.avancar(350ms);
    Chamada *primeira = fonte.ultima(u"sugerirLocais"_s);
    dialogo.digitar(u"Praça da"_s);
    // A failure from a stale request is still shown, unlike a stale list.
    primeira->falhar(FunctionError(0, {}, u"Não foi possível chamar a função \"buscar-local\": recusada"_s));
    QCOMPARE(dialogo.mensagem(),
             u"Erro na busca: Não foi possível chamar a função \"buscar-local\": recusada"_s);
}

void TstFormEvento::search_sessionShared()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    QString sessao;
    {
        BuscaLocalDialog dialogo(fonte, relogio, QString());
        dialogo.digitar(u"Praça"_s);
        relogio.avancar(350ms);
        fonte.ultima(u"sugerirLocais"_s)->responder(QVariant::fromValue(QList<SugestaoLocal>{}));
        dialogo.digitar(u"Praça da Sé"_s);
        relogio.avancar(350ms);
        fonte.ultima(u"sugerirLocais"_s)->responder(
            QVariant::fromValue(QList<SugestaoLocal>{sugestao(u"s1"_s, u"Sé"_s)}));
        dialogo.escolher(0);
        const auto sugestoes = fonte.de(u"sugerirLocais"_s);
        // The session is the second argument of every search and of the detail request, one value
        // for the whole dialog; it equals the clock's reading at 1 June 10:00, before the first
        // 350 ms pause, not the time the request left.
        sessao = sugestoes[0]->argumentos[1].toString();
        QVERIFY(!sessao.isEmpty());
        QCOMPARE(sugestoes[1]->argumentos[1].toString(), sessao);
        QCOMPARE(fonte.ultima(u"detalharLocal"_s)->argumentos,
                 (QVariantList{u"s1"_s, sessao}));
        // Microseconds since 1970 UTC, in decimal digits.
        QCOMPARE(sessao, QString::number(local(6, 1, 10).toMSecsSinceEpoch() * 1000));
    }
    // A new dialog gets its own session: the clock now reads 705 ms past the first one's value, so
    // the two differ.
    relogio.avancar(5ms);
    BuscaLocalDialog outro(fonte, relogio, u"Praça"_s);
    relogio.avancar(350ms);
    QVERIFY(fonte.ultima(u"sugerirLocais"_s)->argumentos[1].toString() != sessao);
}

void TstFormEvento::search_pickFailureKeepsOpen()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    BuscaLocalDialog dialogo(fonte, relogio, u"Praça"_s);
    QSignalSpy escolhas(&dialogo, &BuscaLocalDialog::escolhido);
    relogio.avancar(350ms);
    fonte.ultima(u"sugerirLocais"_s)->responder(
        QVariant::fromValue(QList<SugestaoLocal>{sugestao(u"s1"_s, u"Sé"_s)}));
    dialogo.escolher(0);
    // Asking for details does not set the loading mark.
    QVERIFY(!dialogo.carregando());
    // A failed detail request keeps the dialog open, emits no escolhido and shows "Erro: "
    // followed by the message.
    fonte.ultima(u"detalharLocal"_s)->falhar(BackendError(u"Resposta inesperada da busca de locais."_s));
    QVERIFY(dialogo.aberto());
    QCOMPARE(escolhas.size(), 0);
    QCOMPARE(dialogo.mensagem(), u"Erro: Resposta inesperada da busca de locais."_s);
    // The user may pick again.
    dialogo.escolher(0);
    fonte.ultima(u"detalharLocal"_s)->responder(
        QVariant::fromValue(LocalEscolhido{u"s1"_s, u"Sé"_s, {}, {}, {}}));
    // The second pick succeeds: one escolhido and the dialog closes.
    QCOMPARE(escolhas.size(), 1);
    QVERIFY(!dialogo.aberto());
}

void TstFormEvento::search_closedDialogIgnoresAnswers()
{
    FonteFalsa fonte;
    RelogioFalso relogio(local(6, 1, 10));
    BuscaLocalDialog dialogo(fonte, relogio, u"Praça"_s);
    QSignalSpy escolhas(&dialogo, &BuscaLocalDialog::escolhido);
    relogio.avancar(350ms);
    fonte.ultima(u"sugerirLocais"_s)->responder(
        QVariant::fromValue(QList<SugestaoLocal>{sugestao(u"s1"_s, u"Sé"_s)}));
    // Typing starts a new pause and picking starts a detail request; cancelar then closes the
    // dialog with both pending.
    dialogo.digitar(u"Praça da"_s);
    dialogo.escolher(0);
    dialogo.cancelar();
    // Neither the pending pause nor the pending details touch the closed dialog.
    relogio.avancar(350ms);
    // The pause ends without a search, so only the first one exists.
    QCOMPARE(fonte.de(u"sugerirLocais"_s).size(), 1);
    fonte.ultima(u"detalharLocal"_s)->responder(
        QVariant::fromValue(LocalEscolhido{u"s1"_s, u"Sé"_s, {}, {}, {}}));
    QCOMPARE(escolhas.size(), 0);
    // The suggestions from before cancelling stay: typing alone did not clear the list, and
    // nothing after closing changed it.
    QCOMPARE(dialogo.sugestoes().size(), 1);
}

// GUI-less test application; nothing in this file reads the clipboard.
QTEST_GUILESS_MAIN(TstFormEvento)
#include "tst_form_evento.moc"
