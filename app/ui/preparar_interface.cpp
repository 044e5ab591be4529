/*
 * Sets the default locale and the Quick Controls style, then registers the shipped fonts and
 * installs Qt's pt_BR translations. Each helper logs a failed item and carries on with the rest,
 * and only the combined result reports that something was missing.
 */
#include "ui/preparar_interface.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickStyle>
#include <QTranslator>

namespace {

bool registrarFontes()
{
    bool ok = true;
    for (const char *arquivo : {"Roboto-Regular.ttf", "Roboto-Medium.ttf",
                                "MaterialIcons-Regular.ttf",
                                "MaterialIconsOutlined-Regular.ttf"}) {
        // addApplicationFont returns a negative id when the resource is missing or unreadable.
        const QString caminho = QStringLiteral(":/qt/qml/Tarvela/fontes/") + QLatin1String(arquivo);
        if (QFontDatabase::addApplicationFont(caminho) < 0) {
            qWarning("Não foi possível carregar a fonte %s", qPrintable(caminho));
            ok = false;
        }
    }
    // Emoji typed into names and notes are drawn in colour: the colour emoji
    // fonts come before the system's fallbacks, some of which carry
    // monochrome emoji glyphs.
    QFont::insertSubstitutions(QStringLiteral("Roboto"),
                               {QStringLiteral("Noto Color Emoji"), QStringLiteral("Segoe UI Emoji"),
                                QStringLiteral("Apple Color Emoji")});
    QFont padrao(QStringLiteral("Roboto"));
    // Pixel size, not point size, so the default text height does not follow the screen's
    // point-to-pixel conversion.
    padrao.setPixelSize(14);
    QGuiApplication::setFont(padrao);
    return ok;
}

bool instalarTraducoesQt()
{
    bool ok = true;
    for (const char *nome : {"qtbase_pt_BR", "qtdeclarative_pt_BR"}) {
        // Parenting to the application keeps each loaded translator alive for the whole run. One
        // that fails to load is deleted at once.
        auto *tradutor = new QTranslator(QCoreApplication::instance());
        // Looks for "<nome>.qm" in the resource folder passed as the second argument.
        if (tradutor->load(QLatin1String(nome), QStringLiteral(":/tarvela/traducoes"))) {
            QCoreApplication::installTranslator(tradutor);
        } else {
            qWarning("Não foi possível carregar as traduções %s", nome);
            delete tradutor;
            ok = false;
        }
    }
    return ok;
}

} // namespace

bool prepararInterface()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Both helpers run before the results are combined. Writing fontes && traducoes with the calls
    // inline would skip the translations whenever a font failed.
    const bool fontes = registrarFontes();
    const bool traducoes = instalarTraducoesQt();
    return fontes && traducoes;
}
