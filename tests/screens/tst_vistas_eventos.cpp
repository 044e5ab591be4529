// The event views driven as users drive them (real QML, taps and keys, a scripted data source):
// the form's date and time pickers set the start, the place search fills the place field, and
// the detail screen deletes only when its confirmation answers "Excluir".

#include "falsos.h"

#include "ui/preparar_interface.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QDateTime local(int dia, int hora, int minuto = 0)
{
    return QDateTime(QDate(2025, 6, dia), QTime(hora, minuto));
}

// A non-visual object (a screen's logic) among the QObject children of the items.
QObject *objetoPorNome(QQuickItem *raiz, const QString &nome)
{
    if (QObject *o = raiz->findChild<QObject *>(nome, Qt::FindDirectChildrenOnly))
        return o;
    for (QQuickItem *filho : raiz->childItems())
        if (QObject *o = objetoPorNome(filho, nome))
            return o;
    return nullptr;
}

QQuickItem *itemPorNome(QQuickItem *raiz, const QString &nome)
{
    if (raiz->objectName() == nome && raiz->isVisible())
        return raiz;
    for (QQuickItem *filho : raiz->childItems())
        if (QQuickItem *achado = itemPorNome(filho, nome))
            return achado;
    return nullptr;
}

// One screen in a window over a scripted source and clock.
struct Tela
{
    FonteFalsa fonte;
    RelogioFalso relogio{local(14, 14, 35)};
    LancadorFalso lancador;
    QTemporaryDir pasta;
    std::unique_ptr<QQuickView> vista;
    Evento evento{u"e1"_s, u"Festa"_s, u"Praça da Sé"_s, local(14, 20), local(14, 23), 5};

    Tela()
    {
        FonteDados::definirPadrao(&fonte);
        Relogio::definirPadrao(&relogio);
    }
    ~Tela()
    {
        vista.reset();
        FonteDados::definirPadrao(nullptr);
        Relogio::definirPadrao(nullptr);
    }

    bool abrir(const QString &tela, const QString &papel = u"admin"_s)
    {
        QFile arquivo(pasta.filePath(u"tela.qml"_s));
        if (!arquivo.open(QIODevice::WriteOnly))
            return false;
        // The screen is pushed over another page, as the list pushes it, so that it can go.
        arquivo.write(uR"(import QtQuick
import QtQuick.Controls
import Tarvela
StackView {
    id: pilha
    initialItem: Item {}
    Component { id: tela; %1 }
    Component.onCompleted: pilha.push(tela)
}
)"_s.arg(tela).toUtf8());
        arquivo.close();
        vista = std::make_unique<QQuickView>();
        vista->engine()->addImportPath(QStringLiteral(TARVELA_QML_DIR));
        vista->engine()->rootContext()->setContextProperty(u"fixtureEvento"_s, QVariant::fromValue(evento));
        vista->engine()->rootContext()->setContextProperty(
            u"fixturePerfil"_s, QVariant::fromValue(Perfil(u"p1"_s, u"Ana"_s, {}, papel)));
        vista->setResizeMode(QQuickView::SizeRootObjectToView);
        vista->resize(800, 760);
        vista->setSource(QUrl::fromLocalFile(arquivo.fileName()));
        if (vista->status() != QQuickView::Ready)
            return false;
        vista->show();
        vista->requestActivate();
        if (!QTest::qWaitForWindowActive(vista.get()))
            return false;
        // Taps land where the page rests once the push has ended.
        return QTest::qWaitFor([this] { return !vista->rootObject()->property("busy").toBool(); });
    }

    // A visible item by name, in the screen or in an open dialog or menu.
    QQuickItem *item(const QString &nome) const { return itemPorNome(vista->contentItem(), nome); }
    QObject *objeto(const QString &nome) const
    {
        if (QQuickItem *i = item(nome))
            return i;
        return objetoPorNome(vista->contentItem(), nome);
    }
    int profundidade() const { return vista->rootObject()->property("depth").toInt(); }

    bool tocar(const QString &nome)
    {
        QQuickItem *alvo = item(nome);
        if (!alvo)
            return false;
        QTest::mouseClick(vista.get(), Qt::LeftButton, {},
                          alvo->mapToScene(QPointF(alvo->width() / 2, alvo->height() / 2)).toPoint());
        return true;
    }
    void teclar(const QString &texto)
    {
        for (const QChar c : texto)
            QTest::keyClick(vista.get(), c.toLatin1());
    }
    // Replaces the focused field's text and confirms it with Enter.
    void digitar(const QString &texto)
    {
        QTest::keyClick(vista.get(), Qt::Key_A, Qt::ControlModifier);
        teclar(texto);
        QTest::keyClick(vista.get(), Qt::Key_Return);
    }
};

bool aberto(QObject *popup)
{
    return popup && popup->property("opened").toBool();
}

} // namespace

class TstVistasEventos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(prepararInterface()); }
    void form_pickersSetStart_data();
    void form_pickersSetStart();
    void form_placeSearchFillsField();
    void form_save();
    void detail_editReturnsToList();
    void detail_actions_data();
    void detail_actions();
    void detail_deleteConfirmation_data();
    void detail_deleteConfirmation();
};

// The date picker starts on the field's day, the time picker on its time; a start moved this
// way keeps the event's length, an end is taken as it is, and cancelling either changes nothing.
void TstVistasEventos::form_pickersSetStart_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<bool>("cancelarHora");
    QTest::addColumn<QDateTime>("inicio");
    QTest::addColumn<QDateTime>("termino");
    QTest::newRow("start") << u"campoInicio"_s << false << local(20, 9, 15) << local(20, 12, 15);
    QTest::newRow("end") << u"campoTermino"_s << false << local(14, 20) << local(20, 9, 15);
    QTest::newRow("time cancelled") << u"campoInicio"_s << true << local(14, 20) << local(14, 23);
}

void TstVistasEventos::form_pickersSetStart()
{
    QFETCH(QString, campo);
    QFETCH(bool, cancelarHora);
    QFETCH(QDateTime, inicio);
    QFETCH(QDateTime, termino);
    Tela tela;
    QVERIFY(tela.abrir(u"FormEventoScreen { evento: fixtureEvento }"_s));
    QObject *logica = tela.objeto(u"logica"_s);
    QVERIFY(logica);

    QVERIFY(tela.tocar(campo));
    QObject *data = tela.objeto(u"seletorData"_s);
    QTRY_VERIFY(aberto(data));
    QCOMPARE(data->property("selecionada").toString(), u"2025-06-14"_s);
    data->setProperty("digitando", true);
    tela.digitar(u"20/06/2025"_s);
    QTRY_VERIFY(!data->property("visible").toBool());

    QObject *hora = tela.objeto(u"seletorHora"_s);
    QTRY_VERIFY(aberto(hora));
    QCOMPARE(hora->property("hora").toInt(), campo == u"campoInicio"_s ? 20 : 23);
    QCOMPARE(hora->property("minuto").toInt(), 0);
    if (cancelarHora) {
        QTest::keyClick(tela.vista.get(), Qt::Key_Escape);
    } else {
        hora->setProperty("digitando", true);
        tela.digitar(u"09:15"_s);
    }
    QTRY_VERIFY(!hora->property("visible").toBool());

    QCOMPARE(logica->property("inicio").toDateTime(), inicio);
    QCOMPARE(logica->property("termino").toDateTime(), termino);
}

// A picked suggestion fills the place field and the address under it; typing afterwards turns
// the place back into free text.
void TstVistasEventos::form_placeSearchFillsField()
{
    Tela tela;
    tela.fonte.automaticas.insert(u"sugerirLocais"_s, [](Chamada *c) {
        c->responder(QVariant::fromValue(QList<SugestaoLocal>{
            {u"a"_s, u"Catedral da Sé"_s, u"Praça da Sé, São Paulo"_s},
            {u"b"_s, u"Estação Sé"_s, u"Sé, São Paulo"_s}}));
    });
    tela.fonte.automaticas.insert(u"detalharLocal"_s, [](Chamada *c) {
        c->responder(QVariant::fromValue(LocalEscolhido{u"b"_s, u"Estação Sé"_s,
                                                        u"Praça da Sé, s/n - Sé, São Paulo - SP"_s,
                                                        -23.55, -46.63}));
    });
    QVERIFY(tela.abrir(u"FormEventoScreen { evento: fixtureEvento }"_s));
    QObject *logica = tela.objeto(u"logica"_s);
    QVERIFY(logica);

    QVERIFY(tela.tocar(u"buscarLocal"_s));
    QObject *dialogo = tela.objeto(u"buscaLocal"_s);
    QTRY_VERIFY(aberto(dialogo));
    QCOMPARE(tela.item(u"campoBusca"_s)->property("text").toString(), u"Praça da Sé"_s);
    tela.relogio.avancar(400ms);
    QTRY_COMPARE(tela.fonte.de(u"sugerirLocais"_s).size(), 1);
    QVERIFY(tela.fonte.ultima(u"sugerirLocais"_s));
    QCOMPARE(tela.fonte.ultima(u"sugerirLocais"_s)->argumentos.at(0).toString(), u"Praça da Sé"_s);

    QQuickItem *lista = tela.item(u"sugestoes"_s);
    QVERIFY(lista);
    QTRY_COMPARE(lista->property("count").toInt(), 2);
    QTRY_VERIFY(tela.item(u"sugestao1"_s));
    QVERIFY(tela.tocar(u"sugestao1"_s));
    QTRY_VERIFY(!dialogo->property("visible").toBool());
    QVERIFY(tela.fonte.ultima(u"detalharLocal"_s));
    QCOMPARE(tela.fonte.ultima(u"detalharLocal"_s)->argumentos.at(0).toString(), u"b"_s);

    QQuickItem *campoLocal = tela.item(u"campoLocal"_s);
    QVERIFY(campoLocal);
    QCOMPARE(campoLocal->property("text").toString(), u"Estação Sé"_s);
    QCOMPARE(campoLocal->property("apoio").toString(), u"Praça da Sé, s/n - Sé, São Paulo - SP"_s);

    QVERIFY(tela.tocar(u"campoLocal"_s));
    QTest::keyClick(tela.vista.get(), Qt::Key_End);
    tela.teclar(u"!"_s);
    QCOMPARE(logica->property("local").toString(), u"Estação Sé!"_s);
    QCOMPARE(campoLocal->property("apoio").toString(), QString());
}

// A refused save shows its message in the snack-bar; while a save is under way the button reads
// "Salvando..." and cannot be pressed again; once it is done the page goes.
void TstVistasEventos::form_save()
{
    Tela tela;
    QVERIFY(tela.abrir(u"FormEventoScreen { evento: fixtureEvento }"_s));
    QObject *logica = tela.objeto(u"logica"_s);
    QVERIFY(logica);
    QCOMPARE(tela.profundidade(), 2);

    QVERIFY(QMetaObject::invokeMethod(logica, "definirTermino", Q_ARG(QDateTime, local(14, 20))));
    QVERIFY(tela.tocar(u"salvar"_s));
    QObject *aviso = tela.objeto(u"aviso"_s);
    QVERIFY(aviso);
    QTRY_VERIFY(aberto(aviso));
    QCOMPARE(aviso->property("textoAtual").toString(), u"O término precisa ser depois do início."_s);
    QCOMPARE(tela.fonte.de(u"salvarEvento"_s).size(), 0);

    QVERIFY(QMetaObject::invokeMethod(logica, "definirTermino", Q_ARG(QDateTime, local(14, 23))));
    QVERIFY(tela.tocar(u"salvar"_s));
    QCOMPARE(tela.fonte.de(u"salvarEvento"_s).size(), 1);
    QQuickItem *botao = tela.item(u"salvar"_s);
    QCOMPARE(botao->property("text").toString(), u"Salvando..."_s);
    QVERIFY(!botao->isEnabled());
    QVERIFY(tela.tocar(u"salvar"_s));
    QCOMPARE(tela.fonte.de(u"salvarEvento"_s).size(), 1);

    tela.fonte.ultima(u"salvarEvento"_s)->responder();
    QTRY_COMPARE(tela.profundidade(), 1);
}

// Leaving the edit form, even without saving, takes the user back to the list.
void TstVistasEventos::detail_editReturnsToList()
{
    Tela tela;
    QVERIFY(tela.abrir(u"EventoDetalheScreen { evento: fixtureEvento; perfil: fixturePerfil }"_s));
    QVERIFY(tela.tocar(u"maisOpcoes"_s));
    QTRY_VERIFY(aberto(tela.objeto(u"menuAcoes"_s)));
    QVERIFY(tela.tocar(u"opcao0"_s));
    QTRY_COMPARE(tela.profundidade(), 3);
    QObject *form = tela.vista->rootObject()->property("currentItem").value<QObject *>();
    QVERIFY(form);
    QTRY_VERIFY(!tela.vista->rootObject()->property("busy").toBool());
    QVERIFY(QMetaObject::invokeMethod(form, "voltar"));
    QTRY_COMPARE(tela.profundidade(), 1);
    QCOMPARE(tela.fonte.de(u"salvarEvento"_s).size(), 0);
}

void TstVistasEventos::detail_actions_data()
{
    QTest::addColumn<QString>("papel");
    QTest::addColumn<QStringList>("abas");
    QTest::newRow("administrator") << u"admin"_s
                                   << QStringList{u"Informações"_s, u"Profissionais"_s, u"Checklist"_s};
    QTest::newRow("collaborator") << u"colaborador"_s
                                  << QStringList{u"Informações"_s, u"Checklist"_s};
}

// An administrator has the three-entry menu, a collaborator the calendar button alone.
void TstVistasEventos::detail_actions()
{
    QFETCH(QString, papel);
    QFETCH(QStringList, abas);
    Tela tela;
    QVERIFY(tela.abrir(u"EventoDetalheScreen { evento: fixtureEvento; perfil: fixturePerfil }"_s, papel));
    QStringList rotulos;
    for (int i = 0; QQuickItem *aba = tela.item(u"aba"_s + QString::number(i)); ++i)
        rotulos << aba->property("text").toString();
    QCOMPARE(rotulos, abas);
    const bool admin = papel == u"admin"_s;
    QCOMPARE(bool(tela.item(u"maisOpcoes"_s)), admin);
    QCOMPARE(bool(tela.item(u"adicionarAgenda"_s)), !admin);
    if (!admin)
        return;
    QVERIFY(tela.tocar(u"maisOpcoes"_s));
    QTRY_VERIFY(aberto(tela.objeto(u"menuAcoes"_s)));
    QStringList entradas;
    for (int i = 0; QQuickItem *entrada = tela.item(u"opcao"_s + QString::number(i)); ++i)
        entradas << entrada->property("text").toString();
    QCOMPARE(entradas, (QStringList{u"Editar evento"_s, u"Adicionar ao Google Agenda"_s,
                                    u"Excluir evento"_s}));
}

// Only "Excluir" deletes, and the screen goes once the event is gone; "Cancelar", Escape and a
// tap outside leave the event and the screen alone.
void TstVistasEventos::detail_deleteConfirmation_data()
{
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<bool>("exclui");
    QTest::newRow("Excluir") << u"confirmar"_s << true;
    QTest::newRow("Cancelar") << u"cancelar"_s << false;
    QTest::newRow("Escape") << u"escape"_s << false;
    QTest::newRow("tap outside") << u"fora"_s << false;
}

void TstVistasEventos::detail_deleteConfirmation()
{
    QFETCH(QString, resposta);
    QFETCH(bool, exclui);
    Tela tela;
    QVERIFY(tela.abrir(u"EventoDetalheScreen { evento: fixtureEvento; perfil: fixturePerfil }"_s));
    QVERIFY(tela.tocar(u"maisOpcoes"_s));
    QTRY_VERIFY(aberto(tela.objeto(u"menuAcoes"_s)));
    QVERIFY(tela.tocar(u"opcao2"_s));
    QObject *confirmacao = tela.objeto(u"confirmacaoExclusao"_s);
    QTRY_VERIFY(aberto(confirmacao));
    QCOMPARE(confirmacao->property("title").toString(), u"Excluir evento?"_s);
    QCOMPARE(confirmacao->property("texto").toString(),
             u"\"Festa\" será excluído junto com convites e checklist."_s);

    if (resposta == u"escape"_s)
        QTest::keyClick(tela.vista.get(), Qt::Key_Escape);
    else if (resposta == u"fora"_s)
        QTest::mouseClick(tela.vista.get(), Qt::LeftButton, {}, QPoint(5, 700));
    else
        QVERIFY(tela.tocar(resposta));
    QTRY_VERIFY(!confirmacao->property("visible").toBool());
    QTest::qWait(50);
    const auto exclusoes = tela.fonte.de(u"excluirEvento"_s);
    QCOMPARE(exclusoes.size(), exclui ? 1 : 0);
    if (!exclui) {
        QCOMPARE(tela.profundidade(), 2);
        return;
    }
    QCOMPARE(exclusoes.first()->argumentos.at(0).toString(), u"e1"_s);
    // Deleted: the screen goes, and the list no longer shows the event.
    exclusoes.first()->responder();
    QTRY_COMPARE(tela.profundidade(), 1);
}

QTEST_MAIN(TstVistasEventos)
#include "tst_vistas_eventos.moc"
