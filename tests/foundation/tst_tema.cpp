// The appearance choice and the two colour schemes.
#include "cores_geradas.h"
#include "tema.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Modo = Aparencia::Modo;

namespace {
// Finds the role by name in the generated table and returns its light or dark colour, with the
// alpha the table holds. An unknown name ends the whole run through qFatal instead of returning an
// invalid colour, so a misspelt role in a data table fails at once.
QColor gerada(const char *papel, bool escuro)
{
    for (const auto &p : cores_geradas::papeis) {
        if (qstrcmp(p.nome, papel) == 0)
            return QColor::fromRgba(escuro ? p.escuro : p.claro);
    }
    qFatal("papel %s não gerado", papel);
}
} // namespace

// All cases share one temporary folder, and each writes its own ini file there, so no case reads a
// file left by another.
class TstTema : public QObject
{
    Q_OBJECT

private slots:
    void carregar_data();
    void carregar();
    void definirGuardaParaAProximaExecucao();
    void definirSemPoderGravar();
    void cores_data();
    void cores();
    void todosOsPapeis();
    void esquemaNoQml();

private:
    // Builds an ini path inside the temporary folder. For example, carregar turns the tag "sem
    // arquivo" into "sem_arquivo.ini".
    QString arquivo(const QString &nome) { return _pasta.filePath(nome + ".ini"); }
    // Created with the test object and, by QTemporaryDir's default, deleted with its contents when
    // that object goes away.
    QTemporaryDir _pasta;
};

// Only the exact lowercase words light, dark and system are recognised. Other casing, the
// Portuguese word, a quoted value with a leading blank and a comma list (which QSettings reads as
// a string list) all fall back to Sistema, as do a missing file and a missing key. Only the file
// with the unclosed section header keeps the earlier mode.
void TstTema::carregar_data()
{
    QTest::addColumn<QByteArray>("conteudo"); // "-" for no file at all
    QTest::addColumn<Modo>("esperado");

    // Each case starts dark, so "system" and "left as it was" are told apart.
    QTest::newRow("sem arquivo") << QByteArray("-") << Modo::Sistema;
    QTest::newRow("sem a chave") << QByteArray("[General]\noutra=dark\n") << Modo::Sistema;
    QTest::newRow("light") << QByteArray("[General]\naparencia=light\n") << Modo::Claro;
    QTest::newRow("dark") << QByteArray("[General]\naparencia=dark\n") << Modo::Escuro;
    QTest::newRow("system") << QByteArray("[General]\naparencia=system\n") << Modo::Sistema;
    QTest::newRow("outra caixa") << QByteArray("[General]\naparencia=Light\n") << Modo::Sistema;
    QTest::newRow("em português") << QByteArray("[General]\naparencia=claro\n") << Modo::Sistema;
    QTest::newRow("com espaços") << QByteArray("[General]\naparencia=\" light\"\n") << Modo::Sistema;
    QTest::newRow("lista") << QByteArray("[General]\naparencia=light, dark\n") << Modo::Sistema;
    QTest::newRow("arquivo ilegível mantém o modo") << QByteArray("[General\naparencia=light\n")
                                                    << Modo::Escuro;
}

void TstTema::carregar()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(Modo, esperado);

    const QString caminho = arquivo(QString::fromUtf8(QTest::currentDataTag()).replace(' ', '_'));
    if (conteudo != "-") {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    Aparencia aparencia(caminho);
    // definir writes the store, so the file is deleted and the case's content is written again
    // before reading. In the "-" case this leaves no file at all.
    aparencia.definir(Modo::Escuro);
    QFile::remove(caminho); // definir wrote it; put the case's content back
    if (conteudo != "-") {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // carregar runs again on the same object that was set to dark. That is why the unreadable file
    // can expect Escuro, the mode it already had.
    aparencia.carregar();
    QCOMPARE(aparencia.modo(), esperado);
}

// Two objects on one path stand for two runs of the program: the first one writes and the second
// only reads. With no file yet, the mode starts at Sistema.
void TstTema::definirGuardaParaAProximaExecucao()
{
    const QString caminho = arquivo("proxima");
    Aparencia primeira(caminho);
    QCOMPARE(primeira.modo(), Modo::Sistema);
    // Counts modoChanged emissions. A real change gives one, and repeating the current mode gives
    // none.
    QSignalSpy mudou(&primeira, &Aparencia::modoChanged);

    primeira.definir(Modo::Escuro);
    QCOMPARE(primeira.modo(), Modo::Escuro);
    QCOMPARE(mudou.size(), 1);
    primeira.definir(Modo::Escuro); // the same choice again is no change
    QCOMPARE(mudou.size(), 1);

    Aparencia proxima(caminho);
    proxima.carregar();
    QCOMPARE(proxima.modo(), Modo::Escuro);
    // The stored value is the lowercase English word that carregar_data shows carregar accepts.
    QSettings gravado(caminho, QSettings::IniFormat);
    QCOMPARE(gravado.value("aparencia").toString(), "dark");

    // A later write is picked up by calling carregar again on the same reader, so carregar reads
    // the file's current content on each call.
    primeira.definir(Modo::Sistema);
    proxima.carregar();
    QCOMPARE(proxima.modo(), Modo::Sistema);
    QCOMPARE(QSettings(caminho, QSettings::IniFormat).value("aparencia").toString(), "system");
}

// Setting a mode must still apply in memory and emit once when nothing can be saved. A fresh
// reader on the same path then stays at Sistema.
void TstTema::definirSemPoderGravar()
{
    // The store's folder is a plain file: nothing can be written there.
    const QString bloqueio = _pasta.filePath("bloqueio");
    QFile f(bloqueio);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The path sits under "bloqueio", which is a regular file, so no folder can exist at that
    // path.
    const QString caminho = bloqueio + "/preferencias.ini";

    Aparencia aparencia(caminho);
    QSignalSpy mudou(&aparencia, &Aparencia::modoChanged);
    aparencia.definir(Modo::Claro);
    QCOMPARE(aparencia.modo(), Modo::Claro); // applied for this run
    QCOMPARE(mudou.size(), 1);

    Aparencia proxima(caminho);
    proxima.carregar();
    QCOMPARE(proxima.modo(), Modo::Sistema);
}

// Rows with literal colours are overrides of the generated scheme. onSurface and outlineVariant
// are overridden only in the dark scheme, and the light side expects the generated value.
void TstTema::cores_data()
{
    QTest::addColumn<QString>("papel");
    QTest::addColumn<QColor>("claro");
    QTest::addColumn<QColor>("escuro");

    const QColor marca(0xF2, 0x6A, 0x1B);
    // The role name serves as both the row tag and the looked-up key.
    auto row = [](const char *papel, QColor claro, QColor escuro) {
        QTest::newRow(papel) << QString(papel) << claro << escuro;
    };
    row("primary", marca, marca);
    row("onPrimary", Qt::white, Qt::white);
    row("surface", Qt::white, QColor(0x26, 0x26, 0x24));
    row("onSurface", gerada("onSurface", false), QColor(0xF2, 0xF1, 0xEC));
    row("surfaceContainerLowest", Qt::white, QColor(0x1F, 0x1F, 0x1D));
    row("surfaceContainerLow", QColor(0xFA, 0xF9, 0xF7), QColor(0x2B, 0x2B, 0x29));
    row("surfaceContainer", QColor(0xF5, 0xF4, 0xF1), QColor(0x30, 0x30, 0x2E));
    row("surfaceContainerHigh", QColor(0xEF, 0xED, 0xEA), QColor(0x3A, 0x3A, 0x37));
    row("surfaceContainerHighest", QColor(0xE8, 0xE6, 0xE2), QColor(0x44, 0x44, 0x3F));
    row("outlineVariant", gerada("outlineVariant", false), QColor(0x4A, 0x4A, 0x46));
    // Roles without an override are the generated ones.
    row("secondaryContainer", gerada("secondaryContainer", false), gerada("secondaryContainer", true));
    row("error", gerada("error", false), gerada("error", true));
    row("inversePrimary", gerada("inversePrimary", false), gerada("inversePrimary", true));
}

// Each role is looked up by its string name in both schemes.
void TstTema::cores()
{
    QFETCH(QString, papel);
    QFETCH(QColor, claro);
    QFETCH(QColor, escuro);
    QCOMPARE(temaClaro().cor(papel), claro);
    QCOMPARE(temaEscuro().cor(papel), escuro);
}

// Every generated role must resolve in both schemes to a valid, fully opaque colour. An unknown
// name gives an invalid QColor, and the two schemes must differ as a whole.
void TstTema::todosOsPapeis()
{
    QCOMPARE(corMarca(), QColor(0xF2, 0x6A, 0x1B));
    for (const auto &p : cores_geradas::papeis) {
        for (const EsquemaCores *e : {&temaClaro(), &temaEscuro()}) {
            const QColor cor = e->cor(QString::fromLatin1(p.nome));
            QVERIFY2(cor.isValid(), p.nome);
            QCOMPARE(cor.alpha(), 255);
        }
    }
    QVERIFY(!temaClaro().cor("naoExiste").isValid());
    QVERIFY(temaClaro() != temaEscuro());
}

// Exposes a Tema to QML as the context property "tema" and reads the scheme roles and the brand
// colour as plain QML properties. The expected values match primary and the dark surface in
// cores_data.
void TstTema::esquemaNoQml()
{
    QQmlEngine engine;
    Tema tema;
    engine.rootContext()->setContextProperty("tema", &tema);
    QQmlComponent componente(&engine);
    componente.setData(R"(import QtQml
        QtObject {
            property var primario: tema.claro.primary
            property var fundoEscuro: tema.escuro.surface
            property var marca: tema.marca
        })",
                       QUrl());
    // create returns null on failure, and errorString then explains why. Declared after the
    // engine, the object is deleted before the engine.
    std::unique_ptr<QObject> objeto(componente.create());
    QVERIFY2(objeto, qPrintable(componente.errorString()));
    QCOMPARE(objeto->property("primario").value<QColor>(), QColor(0xF2, 0x6A, 0x1B));
    QCOMPARE(objeto->property("fundoEscuro").value<QColor>(), QColor(0x26, 0x26, 0x24));
    QCOMPARE(objeto->property("marca").value<QColor>(), QColor(0xF2, 0x6A, 0x1B));
}

// Starts a QCoreApplication and no GUI application. No case here shows a window.
QTEST_GUILESS_MAIN(TstTema)
#include "tst_tema.moc"
