/*
 * Keeps a dark-or-light flag taken from the application palette. The constructor reads it once and
 * installs itself as an event filter on the application, so palette and theme changes trigger a
 * re-read that signals only when the flag really flips.
 */
#include "ui/aparencia_sistema.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

AparenciaSistema::AparenciaSistema(QObject *parent)
    : QObject(parent)
{
    reler();
    if (qApp)
        qApp->installEventFilter(this);
}

bool AparenciaSistema::eventFilter(QObject *alvo, QEvent *evento)
{
    if (alvo == qApp && (evento->type() == QEvent::ApplicationPaletteChange
                         || evento->type() == QEvent::ThemeChange))
        reler();
    return QObject::eventFilter(alvo, evento);
}

void AparenciaSistema::reler()
{
    // QColor lightness runs from 0 to 255, so a window colour with lightness 127 or lower counts
    // as dark and 128 counts as light.
    const bool escuro = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    if (escuro != m_escuro) {
        m_escuro = escuro;
        emit escuroChanged();
    }
}
