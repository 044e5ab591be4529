#pragma once

#include <QCoroTask>

class BackendClient;
class QQmlApplicationEngine;

namespace tarvela {

// The application's entry, run by the host once its QGuiApplication exists. Start-up, in this
// order, each step finished before the next begins:
// 1. the UI toolkit is made ready for use before the first frame: the shipped fonts, the pt_BR
//    locale and Qt's own texts in pt_BR, the Material style;
// 2. date formatting: pt_BR becomes the default locale (Qt carries the locale data of every
//    locale built in, so there is nothing to load) and the settings are read, so that an
//    unusable configuration file stops start-up here with its message;
// 3. Aparencia restores the saved theme mode (it never fails);
// 4. the one backend client is opened with the backend URL and the publishable key; a stored
//    session is back in place when this step ends;
// 5. the root TarvelaApp is loaded into the engine.
// A failure of steps 2 or 4 is passed on: start-up ends and the root is never shown.
QCoro::Task<> main(QQmlApplicationEngine &engine);

// The backend client shared by the whole application for the life of the process; null until
// step 4 of main has run.
BackendClient *backend();

// Where the engine finds the root: the Tarvela module compiled into the application library.
inline constexpr const char *urlRaiz = "qrc:/qt/qml/Tarvela/TarvelaApp.qml";

} // namespace tarvela
