/*
 * Locates a Tahoma font file through fontconfig, registers it with Qt at most once, and builds the
 * two window fonts with substitute families. TahomaFont goes through LoadTahoma, which searches
 * the disk by FindTahomaFile only when Qt does not know the family yet. Qt's font database needs
 * the application object, so fonts are to be asked for only after it exists.
 */
#include "forms/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QStringList>

namespace {

const char* const kTahoma = "Tahoma";

// The first file of the family in fontconfig's fonts and the extra folders.
// A configuration of our own: the program's fonts are not touched.
QString FindFamilyFile(const char* family, const QStringList& extraFolders) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  for (const QString& folder : extraFolders)
    if (QDir(folder).exists())
      FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(QFile::encodeName(folder).constData()));
  QString file;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  if (FcFontSet* fonts = FcFontList(config, pattern, objects)) {
    for (int i = 0; i < fonts->nfont && file.isEmpty(); ++i) {
      // The path points into the font set, so it is copied into the QString before
      // FcFontSetDestroy frees it.
      FcChar8* path = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) == FcResultMatch)
        file = QFile::decodeName(reinterpret_cast<const char*>(path));
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

}  // namespace

QString FindTahomaFile() {
  QStringList wineFolders;
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    wineFolders << QDir(data).filePath(QStringLiteral("wine/fonts"));
  return FindFamilyFile(kTahoma, wineFolders);
}

bool LoadTahoma() {
  // The search runs on the first call only and its result is kept, a failure included: a font
  // installed later is not noticed until the program restarts.
  static const bool loaded = [] {
    const QString family = QString::fromLatin1(kTahoma);
    if (QFontDatabase::hasFamily(family)) return true;
    const QString file = FindTahomaFile();
    if (!file.isEmpty()) QFontDatabase::addApplicationFont(file);
    // Asking for the family again covers both a search that found no file and a file Qt could not
    // load.
    return QFontDatabase::hasFamily(family);
  }();
  return loaded;
}

QFont TahomaFont(int pixels) {
  QFont font(QString::fromLatin1(kTahoma));
  if (!LoadTahoma())
    font.setFamilies({QString::fromLatin1(kTahoma), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Arial")});
  font.setPixelSize(pixels);
  return font;
}

QFont CourierFont(int pixels) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                    QStringLiteral("DejaVu Sans Mono")});
  font.setPixelSize(pixels);
  return font;
}
