#pragma once

// Gets the UI toolkit ready for Tarvela's screens, once, after the
// QGuiApplication exists and before any QML is loaded:
// - the fonts shipped in the resources (Roboto for text, Material Icons filled
//   and outlined for icons) are registered, Roboto becomes the default font;
// - the locale is fixed to pt_BR whatever the system's language, and Qt's own
//   texts (dialog buttons, input-method and text menus) are taken in pt_BR;
// - the Qt Quick Controls style is Material, which our components customise.
// Returns false when a shipped font or translation could not be loaded.
bool prepararInterface();
