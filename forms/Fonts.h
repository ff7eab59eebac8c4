// The window's fonts: "Tahoma" and "Courier New" at pixel heights, with
// narrow stand-ins where they are missing.
#pragma once

#include <QFont>
#include <QString>

// The file of a font whose family is "Tahoma", as fontconfig finds it in its
// own folders or in the font folders of Wine (under every data folder of the
// desktop: share/wine/fonts), which it does not search by itself. Empty when
// there is none.
QString FindTahomaFile();

// True once the family "Tahoma" is known to Qt: the system has it, or the
// file FindTahomaFile names was loaded (the first call loads it).
bool LoadTahoma();

// "Tahoma" at a pixel height (8 pt is 11 pixels, 10 pt is 13 at 96 dpi),
// with narrow fall-backs when the font is missing.
QFont TahomaFont(int pixels);

// "Courier New" at a pixel height, with monospaced fall-backs.
QFont CourierFont(int pixels);
