// The agenda (rows, states by role, live list that ends with its screen, calendar sync) and the
// event detail screen (tabs, information rows, coordinator name, actions and deletion).

#include "falsos.h"

#include "backend/errors.h"
#include "screens/evento_detalhe_screen.h"
#include "screens/lista_eventos_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Builds a local-time instant in June 2025, with dia as the day of the month; the 14th is a
// Saturday, which is why the expected texts start with "sáb.".
QDateTime local(int dia, int hora, int minuto = 0)
{
    return QDateTime(QDate(2025, 6, dia), QTime(hora, minuto));
}

// Every event made here is held at "Praça da Sé" and asks for 3 professionals unless qtd says
// otherwise; observation, coordinator, address and place id stay empty unless given, in that
// order.
Evento evento(QString id, QString nome, QDateTime inicio, QDateTime termino, int qtd = 3,
              std::optional<QString> obs = {}, std::optional<QString> coordenador = {},
              std::optional<QString> endereco = {}, std::optional<QString> placeId = {})
{
    return Evento(std::move(id), std::move(nome), u"Praça da Sé"_s, inicio, termino, qtd,
                  std::move(obs), std::move(coordenador), std::move(endereco), std::move(placeId));
}

// The two profiles differ in the role string, "admin" against "colaborador", which is what the
// role-based expectations below turn on.
const Perfil admin(u"a1"_s, u"Ana"_s, u"ana@site.com"_s, u"admin"_s);
const Perfil colaborador(u"c1"_s, u"Caio"_s, u"caio@site.com"_s, u"colaborador"_s);

} // namespace

class TstEventos : public QObject
{
    Q_OBJECT

private slots:
    void periodo_data();
    void periodo();
    void lista_textsByRole_data();
    void lista_textsByRole();
    void lista_followsStream();
    void lista_subscriptionEndsWithScreen();
    void lista_sync();
    void lista_syncScreenGone();
    void lista_copyLink();

    void detalhe_tabsByRole();
    void detalhe_infoRows();
    void detalhe_coordenador_data();
    void detalhe_coordenador();
    void detalhe_delete_data();
    void detalhe_delete();
    void detalhe_editThenClose();
    void detalhe_links();
};

// Rows for the period text: one date and a time range when both ends fall on the same local day,
// and the date repeated on the end side when the end lands on another local day, as 22:00 on the
// 14th to 02:00 on the 15th shows.
void TstEventos::periodo_data()
{
    QTest::addColumn<QDateTime>("inicio");
    QTest::addColumn<QDateTime>("termino");
    QTest::addColumn<QString>("texto");
    QTest::newRow("same day") << local(14, 20) << local(14, 23, 30)
                              << u"sáb., 14 de jun. · 20:00 – 23:30"_s;
    QTest::newRow("past midnight") << local(14, 22) << local(15, 2)
                                   << u"sáb., 14 de jun. · 22:00 – dom., 15 de jun. · 02:00"_s;
    // 23:00 in São Paulo is 02:00 UTC of the next day: the local day counts.
    QTest::newRow("same local day, next UTC day")
        << local(14, 20) << local(14, 23) << u"sáb., 14 de jun. · 20:00 – 23:00"_s;
    // Instants given in UTC are shown in local time: 23:00 UTC on the 14th is 20:00 local and
    // 02:30 UTC on the 15th is 23:30 local on the 14th, so the text carries a single date.
    QTest::newRow("instants given in UTC")
        << QDateTime(QDate(2025, 6, 14), QTime(23, 0), Qt::UTC)
        << QDateTime(QDate(2025, 6, 15), QTime(2, 30), Qt::UTC)
        << u"sáb., 14 de jun. · 20:00 – 23:30"_s;
}

void TstEventos::periodo()
{
    QFETCH(QDateTime, inicio);
    QFETCH(QDateTime, termino);
    QFETCH(QString, texto);
    // periodo is called on the class with no screen, so the text depends only on the two instants.
    QCOMPARE(ListaEventosScreen::periodo(inicio, termino), texto);
}

void TstEventos::lista_textsByRole_data()
{
    QTest::addColumn<Perfil>("perfil");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<bool>("podeCriar");
    QTest::addColumn<QString>("vazio");
    QTest::newRow("administrator") << admin << u"Eventos"_s << true
                                   << u"Nenhum evento ainda. Toque em \"Novo evento\"."_s;
    QTest::newRow("collaborator") << colaborador << u"Meus eventos"_s << false
                                  << u"Você ainda não é coordenador de nenhum evento."_s;
}

void TstEventos::lista_textsByRole()
{
    QFETCH(Perfil, perfil);
    QFETCH(QString, titulo);
    QFETCH(bool, podeCriar);
    QFETCH(QString, vazio);
    // FonteFalsa records each live list a screen opens in listasAoVivo; the screen's constructor
    // opens one, so last() is the list this screen follows.
    FonteFalsa fonte;
    ListaEventosScreen tela(fonte, perfil);
    QCOMPARE(tela.titulo(), titulo);
    QCOMPARE(tela.podeCriar(), podeCriar);
    // An empty list from the stream moves the screen to Vazio and makes the role-specific empty
    // text the one to show.
    emit fonte.listasAoVivo.last()->lista({});
    QCOMPARE(tela.estado(), ListaEventosScreen::Estado::Vazio);
    QCOMPARE(tela.textoVazio(), vazio);
}

void TstEventos::lista_followsStream()
{
    FonteFalsa fonte;
    ListaEventosScreen tela(fonte, admin);
    // Before the stream delivers anything the screen reports Carregando.
    QCOMPARE(tela.estado(), ListaEventosScreen::Estado::Carregando);
    EventosAoVivo *vivo = fonte.listasAoVivo.last();

    emit vivo->lista({evento(u"e1"_s, u"Festa"_s, local(14, 20), local(14, 23, 30), 12),
                      evento(u"e2"_s, u"Show"_s, local(14, 20), local(15, 1))});
    QCOMPARE(tela.estado(), ListaEventosScreen::Estado::Lista);
    ListaEventosModelo *modelo = tela.eventos();
    QCOMPARE(modelo->rowCount(), 2);
    const QModelIndex primeira = modelo->index(0);
    QCOMPARE(modelo->data(primeira, ListaEventosModelo::NomeRole).toString(), u"Festa"_s);
    // The model gives the quantity as text, "12", not as an integer.
    QCOMPARE(modelo->data(primeira, ListaEventosModelo::QtdRole).toString(), u"12"_s);
    QCOMPARE(modelo->data(primeira, ListaEventosModelo::LocalRole).toString(), u"Praça da Sé"_s);
    // The row uses the abbreviated period of ListaEventosScreen::periodo: 20:00 to 23:30 on the
    // 14th is one local day, so one date.
    QCOMPARE(modelo->data(primeira, ListaEventosModelo::PeriodoRole).toString(),
             u"sáb., 14 de jun. · 20:00 – 23:30"_s);
    // EventoRole hands back the whole Evento, so a delegate can reach fields the other roles do
    // not expose, such as the id.
    QCOMPARE(modelo->data(modelo->index(1), ListaEventosModelo::EventoRole).value<Evento>().id(),
             std::optional(u"e2"_s));

    // An error replaces the list until the stream delivers one again.
    emit vivo->falha(u"sem conexão"_s);
    QCOMPARE(tela.estado(), ListaEventosScreen::Estado::Erro);
    // The stream's message is shown after the prefix "Erro ao carregar: ".
    QCOMPARE(tela.textoErro(), u"Erro ao carregar: sem conexão"_s);
    emit vivo->lista({evento(u"e2"_s, u"Show"_s, local(14, 20), local(15, 1))});
    QCOMPARE(tela.estado(), ListaEventosScreen::Estado::Lista);
    // A later list clears the error text as well as the Erro state.
    QCOMPARE(tela.textoErro(), QString());
    // modelo was taken before the error and is still the model the screen fills: its rows went
    // from 2 to 1, so the screen keeps one model rather than handing out a new one.
    QCOMPARE(modelo->rowCount(), 1);
}

void TstEventos::lista_subscriptionEndsWithScreen()
{
    // listasAoVivo keeps a pointer per live list that reads as null once that list object is
    // destroyed, which is how this test sees the subscription end.
    FonteFalsa fonte;
    {
        ListaEventosScreen tela(fonte, admin);
        QCOMPARE(fonte.listasAoVivo.size(), 1);
        QVERIFY(fonte.listasAoVivo.last());
    }
    // Leaving the block destroyed the screen, and its live list went with it.
    QVERIFY(!fonte.listasAoVivo.last());
}

void TstEventos::lista_sync()
{
    FonteFalsa fonte;
    ListaEventosScreen tela(fonte, colaborador);
    QSignalSpy folhas(&tela, &ListaEventosScreen::abrirSincronizacao);
    QSignalSpy avisos(&tela, &ListaEventosScreen::aviso);

    // The first request for the calendar token fails: neither the sheet nor a notice may come out
    // of it.
    tela.mostrarSincronizacao();
    fonte.ultima(u"tokenAgenda"_s)->falhar(BackendError(u"O perfil não tem token de agenda."_s));
    QCOMPARE(folhas.size(), 0);
    QCOMPARE(avisos.size(), 0);

    tela.mostrarSincronizacao();
    // The second request answers with a token; the sheet opens with the token and the feed address
    // built from it.
    fonte.ultima(u"tokenAgenda"_s)->responder(u"tok123"_s);
    QCOMPARE(folhas.size(), 1);
    QCOMPARE(folhas[0][0].toString(), u"tok123"_s);
    QCOMPARE(folhas[0][1].toString(),
             u"https://backend.tarvela.test/functions/v1/agenda-ics?token=tok123"_s);

    // LancadorFalso collects every URL opened while it exists, so both subscribe actions below
    // land in abertos in call order.
    LancadorFalso lancador;
    tela.assinarNoAppDoSistema(u"tok123"_s);
    tela.assinarNoGoogle(u"tok123"_s);
    QCOMPARE(lancador.abertos.size(), 2);
    // The system calendar app gets the feed address with the webcal scheme in place of https.
    QCOMPARE(lancador.abertos[0].toString(),
             u"webcal://backend.tarvela.test/functions/v1/agenda-ics?token=tok123"_s);
    // The Google subscription carries that same webcal address in its cid query item.
    QCOMPARE(QUrlQuery(lancador.abertos[1]).queryItemValue(u"cid"_s, QUrl::FullyDecoded),
             u"webcal://backend.tarvela.test/functions/v1/agenda-ics?token=tok123"_s);
}

void TstEventos::lista_syncScreenGone()
{
    FonteFalsa fonte;
    // Allocated with new so it can be deleted while the token request is still pending.
    auto *tela = new ListaEventosScreen(fonte, admin);
    int folhas = 0;
    connect(tela, &ListaEventosScreen::abrirSincronizacao, this, [&] { ++folhas; });
    tela->mostrarSincronizacao();
    delete tela;
    // The answer arrives after the screen is gone; the counter shows no abrirSincronizacao reaches
    // the connected slot.
    fonte.ultima(u"tokenAgenda"_s)->responder(u"tok123"_s);
    QCOMPARE(folhas, 0);
}

void TstEventos::lista_copyLink()
{
    FonteFalsa fonte;
    ListaEventosScreen tela(fonte, admin);
    QSignalSpy avisos(&tela, &ListaEventosScreen::aviso);
    const QString feed = u"https://backend.tarvela.test/functions/v1/agenda-ics?token=tok123"_s;
    tela.copiarLink(feed);
    // The exact feed address lands on the system clipboard, followed by one "Link copiado" notice.
    QCOMPARE(QGuiApplication::clipboard()->text(), feed);
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos[0][0].toString(), u"Link copiado"_s);
}

void TstEventos::detalhe_tabsByRole()
{
    FonteFalsa fonte;
    const Evento festa = evento(u"e1"_s, u"Festa"_s, local(14, 20), local(14, 23));
    EventoDetalheScreen deAdmin(fonte, festa, admin);
    // The administrator gets the "Profissionais" tab between information and checklist; the
    // collaborator gets only the other two.
    QCOMPARE(deAdmin.abas(), (QStringList{u"Informações"_s, u"Profissionais"_s, u"Checklist"_s}));
    QVERIFY(deAdmin.ehAdmin());
    EventoDetalheScreen deColaborador(fonte, festa, colaborador);
    QCOMPARE(deColaborador.abas(), (QStringList{u"Informações"_s, u"Checklist"_s}));
    QVERIFY(!deColaborador.ehAdmin());
    // The detail title is the event's name.
    QCOMPARE(deColaborador.titulo(), u"Festa"_s);
}

void TstEventos::detalhe_infoRows()
{
    FonteFalsa fonte;
    EventoDetalheScreen semObs(fonte, evento(u"e1"_s, u"Festa"_s, local(14, 19), local(15, 2), 7),
                               admin);
    // The detail rows use the long date form, full weekday and month plus the year, unlike the
    // abbreviated list period; an event past midnight shows each end with its own date.
    QCOMPARE(semObs.inicioTexto(), u"sábado, 14 de junho de 2025 às 19:00"_s);
    QCOMPARE(semObs.terminoTexto(), u"domingo, 15 de junho de 2025 às 02:00"_s);
    QCOMPARE(semObs.qtdTexto(), u"7"_s);
    QVERIFY(!semObs.temObservacoes());
    // With no address the screen exposes an empty string.
    QCOMPARE(semObs.endereco(), QString());

    EventoDetalheScreen comObs(fonte,
                               evento(u"e1"_s, u"Festa"_s, local(14, 19), local(15, 2), 7,
                                      u"Levar crachás"_s, {}, u"Rua A, 10"_s),
                               admin);
    QVERIFY(comObs.temObservacoes());
    QCOMPARE(comObs.observacoes(), u"Levar crachás"_s);
    QCOMPARE(comObs.endereco(), u"Rua A, 10"_s);
}

void TstEventos::detalhe_coordenador_data()
{
    QTest::addColumn<std::optional<QString>>("coordenadorId");
    QTest::addColumn<bool>("falha");
    QTest::addColumn<QString>("nome");
    // Rows: no coordinator means no lookup at all; a coordinator found by id shows its name, or
    // its e-mail when the name is only blanks (p3); an id missing from the answer (p9) or a failed
    // lookup falls back to "Não definido".
    const std::optional<QString> nenhum;
    QTest::newRow("no coordinator") << nenhum << false << u"Não definido"_s;
    QTest::newRow("named profile") << std::optional(u"p2"_s) << false << u"Bia"_s;
    QTest::newRow("profile without name") << std::optional(u"p3"_s) << false << u"rui@site.com"_s;
    QTest::newRow("profile gone") << std::optional(u"p9"_s) << false << u"Não definido"_s;
    QTest::newRow("lookup failed") << std::optional(u"p2"_s) << true << u"Não definido"_s;
}

void TstEventos::detalhe_coordenador()
{
    QFETCH(std::optional<QString>, coordenadorId);
    QFETCH(bool, falha);
    QFETCH(QString, nome);
    FonteFalsa fonte;
    EventoDetalheScreen tela(
        fonte, evento(u"e1"_s, u"Festa"_s, local(14, 20), local(14, 23), 3, {}, coordenadorId),
        admin);
    tela.carregarCoordenador();
    Chamada *chamada = fonte.ultima(u"listarPerfis"_s);
    // A listarPerfis call is made only when the event has a coordinator id.
    QCOMPARE(chamada != nullptr, coordenadorId.has_value());
    if (chamada) {
        // Pending: "Não definido".
        QCOMPARE(tela.nomeCoordenador(), u"Não definido"_s);
        if (falha)
            chamada->falhar(RequestError({}, u"sem rede"_s, {}, {}, 0));
        else
            chamada->responder(QVariant::fromValue(QList<Perfil>{
                Perfil(u"p1"_s, u"Ana"_s, {}, u"admin"_s),
                Perfil(u"p2"_s, u"Bia"_s, {}, u"colaborador"_s),
                Perfil(u"p3"_s, u"  "_s, u"rui@site.com"_s, u"colaborador"_s)}));
    }
    QCOMPARE(tela.nomeCoordenador(), nome);
}

void TstEventos::detalhe_delete_data()
{
    QTest::addColumn<bool>("sim");
    QTest::addColumn<bool>("falha");
    QTest::addColumn<bool>("fecha");
    QTest::newRow("cancelled or dismissed") << false << false << false;
    QTest::newRow("confirmed") << true << false << true;
    QTest::newRow("confirmed, delete failed") << true << true << false;
}

void TstEventos::detalhe_delete()
{
    QFETCH(bool, sim);
    QFETCH(bool, falha);
    QFETCH(bool, fecha);
    FonteFalsa fonte;
    EventoDetalheScreen tela(fonte, evento(u"e1"_s, u"Festa"_s, local(14, 20), local(14, 23)),
                             admin);
    // Deletion is two steps: acao("excluir") only asks, through perguntarExclusao with a title and
    // a message naming the event in quotes, and confirmarExclusao carries the answer.
    QSignalSpy perguntas(&tela, &EventoDetalheScreen::perguntarExclusao);
    QSignalSpy fechamentos(&tela, &EventoDetalheScreen::fechar);
    tela.acao(u"excluir"_s);
    QCOMPARE(perguntas.size(), 1);
    QCOMPARE(perguntas[0][0].toString(), u"Excluir evento?"_s);
    QCOMPARE(perguntas[0][1].toString(),
             u"\"Festa\" será excluído junto com convites e checklist."_s);
    // Nothing is deleted before the answer.
    QVERIFY(fonte.de(u"excluirEvento"_s).isEmpty());

    tela.confirmarExclusao(sim);
    Chamada *chamada = fonte.ultima(u"excluirEvento"_s);
    // A refusal sends no excluirEvento; a confirmation sends exactly one, with the event id as its
    // only argument.
    QCOMPARE(chamada != nullptr, sim);
    if (chamada) {
        QCOMPARE(chamada->argumentos, QVariantList{u"e1"_s});
        // The screen does not close while the deletion is pending.
        QCOMPARE(fechamentos.size(), 0);
        if (falha)
            chamada->falhar(RequestError(u"42501"_s, u"permission denied"_s, {}, {}, 403));
        else
            chamada->responder();
    }
    // Only a successful deletion closes the screen; a failed one, here a 403, leaves it open.
    QCOMPARE(fechamentos.size(), fecha ? 1 : 0);
}

void TstEventos::detalhe_editThenClose()
{
    FonteFalsa fonte;
    const Evento festa = evento(u"e1"_s, u"Festa"_s, local(14, 20), local(14, 23));
    EventoDetalheScreen tela(fonte, festa, admin);
    QSignalSpy edicoes(&tela, &EventoDetalheScreen::abrirEdicao);
    QSignalSpy fechamentos(&tela, &EventoDetalheScreen::fechar);
    tela.acao(u"editar"_s);
    QCOMPARE(edicoes.size(), 1);
    // The edit request carries the event exactly as the screen holds it.
    QCOMPARE(edicoes[0][0].value<Evento>(), festa);
    QCOMPARE(fechamentos.size(), 0);
    // The form closed, saved or not: back to the list.
    tela.edicaoTerminada();
    QCOMPARE(fechamentos.size(), 1);
}

void TstEventos::detalhe_links()
{
    FonteFalsa fonte;
    LancadorFalso lancador;
    EventoDetalheScreen tela(fonte,
                             evento(u"e1"_s, u"Festa"_s, local(14, 20), local(14, 23), 3, {}, {},
                                    u"Rua A, 10"_s, u"place-1"_s),
                             colaborador);
    // The button and the "google" action open the same calendar link; the third URL is the map
    // search.
    tela.adicionarAoGoogle();
    tela.acao(u"google"_s);
    tela.abrirNoMaps();
    QCOMPARE(lancador.abertos.size(), 3);
    const QUrlQuery agenda(lancador.abertos[0]);
    QCOMPARE(lancador.abertos[0].path(), u"/calendar/render"_s);
    // The calendar link carries the period in UTC: 20:00 and 23:00 local on the 14th become 23:00Z
    // on the 14th and 02:00Z on the 15th.
    QCOMPARE(agenda.queryItemValue(u"dates"_s, QUrl::FullyDecoded),
             u"20250614T230000Z/20250615T020000Z"_s);
    QCOMPARE(lancador.abertos[1], lancador.abertos[0]);
    const QUrlQuery mapa(lancador.abertos[2]);
    QCOMPARE(lancador.abertos[2].path(), u"/maps/search/"_s);
    // QUrlQuery does not turn '+' into a space when decoding, so the test does it before
    // comparing; the query joins the place name and the address with ", ".
    QCOMPARE(mapa.queryItemValue(u"query"_s, QUrl::FullyDecoded).replace(u'+', u' '),
             u"Praça da Sé, Rua A, 10"_s);
    QCOMPARE(mapa.queryItemValue(u"query_place_id"_s), u"place-1"_s);
}

// QTEST_MAIN rather than the GUI-less form, because lista_copyLink reads
// QGuiApplication::clipboard().
QTEST_MAIN(TstEventos)
#include "tst_eventos.moc"
