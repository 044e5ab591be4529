#include "ui/preparar_interface.h"

#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

// Gets the kit ready (fonts, pt_BR) as the application does before QML loads.
class Preparacao : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { prepararInterface(); }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(ui_qml, Preparacao)
#include "qml_test.moc"
